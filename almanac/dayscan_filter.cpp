#include "almanac/dayscan_filter.h"

#include <algorithm>

#include "almanac/dayscan_pieces.h"
#include "charset/charset.h"

namespace almanac::dayscan {
namespace {

// How often the raw bytes that upper-case to c turn up in day files, roughly, per thousand
// characters: the filter anchors a key on its two rarest bytes, so that the dates and blanks
// every line has do not make every line a candidate.
int Commonness(unsigned char c) {
    switch (c) {
        case ' ':
            return 150;
        case '.':
            return 40;
        case '0':
        case '1':
            return 35;
        case '2':
        case '9':
            return 20;
        case 'A':
            return 80;
        case 'I':
            return 70;
        case 'E':
        case 'T':
            return 65;
        case 'N':
            return 60;
        case 'S':
            return 55;
        case 'L':
        case 'O':
            return 45;
        case 'K':
        case 'U':
            return 40;
        case 'M':
            return 28;
        case 0xC4:
        case 'R':
            return 25;  // Ä
        case 'V':
        case 'H':
            return 18;
        case 'J':
        case 'Y':
        case 'P':
            return 15;
        case ',':
            return 10;
        case 'D':
            return 10;
        default:
            break;
    }
    if (c >= '3' && c <= '8')
        return 12;
    if (c >= 'A' && c <= 'Z')
        return 4;
    return 2;
}

// The raw bytes whose upper-case form is c; none for a small letter that has a capital.
int RawForms(unsigned char c, std::array<unsigned char, 2>& forms) {
    int count = 0;
    for (int b = 0; b < 256; ++b) {
        if (charset::kUpper1252[b] == c && count < 2)
            forms[count++] = static_cast<unsigned char>(b);
    }
    if (count == 1)
        forms[1] = forms[0];
    return count;
}

bool CanEverMatch(std::string_view key) {
    if (key.size() > static_cast<std::size_t>(kPieceLimit))
        return false;
    std::array<unsigned char, 2> forms{};
    for (char ch : key) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\r' || c == '\n' || c == '\0' || c == 0x1A)
            return false;
        if (RawForms(c, forms) == 0)
            return false;
    }
    return true;
}

KeyAnchors AnchorsFor(std::string_view key) {
    KeyAnchors anchors;
    anchors.key = key;
    const int reach = std::min<int>(static_cast<int>(key.size()), kMaxAnchorOffset + 1);
    long best = -1;
    for (int i = 0; i < reach; ++i) {
        for (int j = i; j < reach; ++j) {
            if (j == i && reach > 1)
                continue;
            const long cost = long{Commonness(static_cast<unsigned char>(key[i]))} *
                              Commonness(static_cast<unsigned char>(key[j]));
            // Among equally rare pairs the one farther apart is less likely to come together.
            if (best < 0 || cost < best ||
                (cost == best && j - i > anchors.second - anchors.first)) {
                best = cost;
                anchors.first = i;
                anchors.second = j;
            }
        }
    }
    RawForms(static_cast<unsigned char>(key[anchors.first]), anchors.firstBytes);
    RawForms(static_cast<unsigned char>(key[anchors.second]), anchors.secondBytes);
    return anchors;
}

}  // namespace

FilterPlan MakeFilterPlan(std::span<const std::string_view> keys) {
    FilterPlan plan;
    for (std::string_view key : keys) {
        if (key.empty()) {
            plan.matchesEverything = true;
        } else if (CanEverMatch(key)) {
            plan.keys.push_back(AnchorsFor(key));
        }
    }
    plan.tooManyKeys = plan.keys.size() > static_cast<std::size_t>(kMaxFilterKeys);
    return plan;
}

CandidateBlock FindBlockPortable(const FilterPlan& plan, const char* from, const char* to) {
    const auto* p = reinterpret_cast<const unsigned char*>(from);
    for (const char* start = from; start < to; start += 64, p += 64) {
        std::uint64_t mask = 0;
        for (int i = 0; i < 64; ++i) {
            const unsigned char c = p[i];
            bool flagged = (c == '\r' && p[i + 1] != '\n') || c == 0x1A;
            for (const KeyAnchors& k : plan.keys) {
                if (flagged)
                    break;
                const unsigned char a = p[i + k.first];
                const unsigned char b = p[i + k.second];
                flagged = (a == k.firstBytes[0] || a == k.firstBytes[1]) &&
                          (b == k.secondBytes[0] || b == k.secondBytes[1]);
            }
            if (flagged)
                mask |= std::uint64_t{1} << i;
        }
        if (mask != 0)
            return {start, mask};
    }
    return {to, 0};
}

}  // namespace almanac::dayscan
