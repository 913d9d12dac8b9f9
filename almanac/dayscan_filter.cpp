#include "almanac/dayscan_filter.h"

#include <algorithm>
#include <cstring>

#include "almanac/dayscan_pieces.h"
#include "charset/charset.h"
#include "charset/literal.h"

namespace almanac::dayscan {
namespace {

// How often the raw bytes that upper-case to c turn up in day files, roughly, per thousand
// characters: the filter anchors a key on its two rarest bytes, so that the dates and blanks
// every line has do not make every line a candidate.
int Commonness(unsigned char c) {
    struct Weight {
        const char* bytes;
        int weight;
    };
    static constexpr Weight kWeights[] = {
        {" ", 150}, {"A", 80},  {"I", 70},   {"ET", 65},      {"N", 60},  {"S", 55},
        {"LO", 45}, {".", 40},  {"KU", 40},  {"01", 35},      {"M", 28},  {"RÄ"_ansi, 25},
        {"2", 20},  {"VH", 18}, {"JYP", 15}, {"3456789", 12}, {",D", 10},
    };
    for (const Weight& w : kWeights) {
        if (c != 0 && std::strchr(w.bytes, c) != nullptr)
            return w.weight;
    }
    return c >= 'A' && c <= 'Z' ? 4 : 2;
}

// The raw bytes whose upper-case form is c: none for a small letter that has a capital.
int RawForms(unsigned char c, unsigned char forms[2]) {
    int count = 0;
    for (int b = 0; b < 256; ++b) {
        if (charset::kUpper1252[b] == c && count < 2)
            forms[count++] = static_cast<unsigned char>(b);
    }
    if (count == 1)
        forms[1] = forms[0];
    return count;
}

bool IsDateByte(unsigned char c) {
    return (c >= '0' && c <= '9') || c == '.';
}

bool CanEverMatch(std::string_view key) {
    if (key.size() > static_cast<std::size_t>(kPieceLimit))
        return false;
    unsigned char forms[2];
    for (char ch : key) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\r' || c == '\n' || c == '\0' || c == 0x1A)
            return false;
        if (RawForms(c, forms) == 0)
            return false;
    }
    return true;
}

void SetAnchor(unsigned char c, unsigned char& fold, unsigned char& value) {
    unsigned char forms[2];
    RawForms(c, forms);
    fold = static_cast<unsigned char>(forms[0] ^ forms[1]);
    value = static_cast<unsigned char>(forms[0] | forms[1]);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// dd.mm.: the first digits of a day and a month take only a few values, the second ones all ten.
bool StartsWithDate(std::string_view key) {
    return key.size() >= 6 && IsDigit(key[0]) && IsDigit(key[1]) && key[2] == '.' &&
           IsDigit(key[3]) && IsDigit(key[4]) && key[5] == '.';
}

// What it costs, by the weights above, to anchor a key on the bytes a and b: how often the pair
// may be expected to come together in a day file.
long PairCost(unsigned char a, unsigned char b) {
    long cost = long{Commonness(a)} * Commonness(b);
    // Digits and full stops come together in every date, so a pair of them is rarer on paper
    // than in a day file.
    if (IsDateByte(a) && IsDateByte(b))
        cost *= 8;
    // A byte and itself nearby (VVV, KK) go together more often than two others do.
    if (a == b)
        cost *= 4;
    return cost;
}

// One anchor is the last byte of the key, the other the rarest of the rest. A word in a day file
// mostly stands in some other form than the one searched for: "Suomen", "Suomessa" and "Suomea"
// all hold SUOM, so any two letters of that stem would let every such line through, while the
// ending of the key tells them apart. A key that reaches farther than the filter reads ahead is
// anchored on the two rarest of its first bytes.
void ChooseAnchors(std::string_view key, int& first, int& second) {
    const int size = static_cast<int>(key.size());
    const int reach = std::min(size, kMaxAnchorOffset + 1);
    if (size == 1) {
        first = second = 0;
        return;
    }
    const bool lastFixed = size == reach;
    long best = -1;
    for (int j = lastFixed ? size - 1 : 1; j < reach; ++j) {
        for (int i = 0; i < j; ++i) {
            const long cost =
                PairCost(static_cast<unsigned char>(key[i]), static_cast<unsigned char>(key[j]));
            // Among equally rare pairs the one farther apart is less likely to come together.
            if (best < 0 || cost < best || (cost == best && j - i > second - first)) {
                best = cost;
                first = i;
                second = j;
            }
        }
    }
}

KeyAnchors AnchorsFor(std::string_view key) {
    KeyAnchors anchors;
    anchors.key = key;
    if (StartsWithDate(key)) {
        anchors.first = 1;
        anchors.second = 4;
    } else {
        ChooseAnchors(key, anchors.first, anchors.second);
    }
    SetAnchor(static_cast<unsigned char>(key[anchors.first]), anchors.firstFold,
              anchors.firstValue);
    SetAnchor(static_cast<unsigned char>(key[anchors.second]), anchors.secondFold,
              anchors.secondValue);
    return anchors;
}

bool UpperEquals(const char* text, std::string_view key) {
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (charset::kUpper1252[static_cast<unsigned char>(text[i])] !=
            static_cast<unsigned char>(key[i])) {
            return false;
        }
    }
    return true;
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

std::uint64_t KeepNeeded(const FilterPlan& plan, const char* start, std::uint64_t flagged,
                         const char* to) {
    std::uint64_t needed = 0;
    for (std::uint64_t rest = flagged; rest != 0; rest &= rest - 1) {
        const int bit = __builtin_ctzll(rest);
        const char* at = start + bit;
        bool need = *at == '\r' || *at == 0x1A;
        if (!need && at < to) {
            const auto room = static_cast<std::size_t>(to - at);
            for (const KeyAnchors& anchors : plan.keys) {
                if (anchors.key.size() <= room && UpperEquals(at, anchors.key)) {
                    need = true;
                    break;
                }
            }
        }
        if (need)
            needed |= std::uint64_t{1} << bit;
    }
    return needed;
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
                flagged = (p[i + k.first] | k.firstFold) == k.firstValue &&
                          (p[i + k.second] | k.secondFold) == k.secondValue;
            }
            if (flagged)
                mask |= std::uint64_t{1} << i;
        }
        if (mask != 0)
            mask = KeepNeeded(plan, start, mask, to);
        if (mask != 0)
            return {start, mask};
    }
    return {to, 0};
}

}  // namespace almanac::dayscan
