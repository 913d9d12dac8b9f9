#include "almanac/dayscan_filter.h"

#include <algorithm>
#include <bit>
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

// What it costs to anchor a key on the bytes a and b, which come as often as their weights say:
// how often the pair may be expected to come together in a day file.
long PairCost(unsigned char a, unsigned char b, int weightA, int weightB) {
    long cost = long{weightA} * weightB;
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
void ChooseAnchors(std::string_view key, const std::vector<int>& weights, int& first, int& second) {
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
            const long cost = PairCost(static_cast<unsigned char>(key[i]),
                                       static_cast<unsigned char>(key[j]), weights[i], weights[j]);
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
        std::vector<int> weights;
        for (char c : key) weights.push_back(Commonness(static_cast<unsigned char>(c)));
        ChooseAnchors(key, weights, anchors.first, anchors.second);
    }
    SetAnchor(static_cast<unsigned char>(key[anchors.first]), anchors.firstFold,
              anchors.firstValue);
    SetAnchor(static_cast<unsigned char>(key[anchors.second]), anchors.secondFold,
              anchors.secondValue);
    return anchors;
}

bool NeedsUtf8Form(std::string_view key) {
    return std::any_of(key.begin(), key.end(),
                       [](char c) { return c == '?' || static_cast<unsigned char>(c) >= 0x80; });
}

// The longest part of a key without '?', which a UTF-8 line holds as it stands whatever the '?'
// stood for.
std::string_view LongestPartWithoutQuestionMark(std::string_view key) {
    std::string_view longest;
    std::size_t at = 0;
    while (at <= key.size()) {
        std::size_t stop = key.find('?', at);
        if (stop == std::string_view::npos)
            stop = key.size();
        if (stop - at > longest.size())
            longest = key.substr(at, stop - at);
        at = stop + 1;
    }
    return longest;
}

// The key form for UTF-8 lines, or false when a letter's capital and small forms differ in
// length there (no letter of the code page does; a plan without the form would miss lines, so the
// caller then scans the plain way).
bool Utf8AnchorsFor(std::string_view key, KeyAnchors& anchors) {
    const std::string_view part = LongestPartWithoutQuestionMark(key);
    if (part.empty()) {
        // Any lead byte of a multi-byte character can be a '?'; the exact check narrows it.
        anchors.form = KeyForm::Unmappable;
        anchors.firstFold = anchors.secondFold = 0x3F;
        anchors.firstValue = anchors.secondValue = 0xFF;
        return true;
    }
    anchors.form = KeyForm::Utf8;
    std::vector<int> weights;
    for (char c : part) {
        unsigned char forms[2];
        RawForms(static_cast<unsigned char>(c), forms);
        const std::size_t before = anchors.upper.size();
        charset::AppendUtf8(anchors.upper, charset::CodePointOf1252(forms[0]));
        charset::AppendUtf8(anchors.lower, charset::CodePointOf1252(forms[1]));
        if (anchors.upper.size() != anchors.lower.size())
            return false;
        // A lead byte is shared by many letters; the last byte tells them apart.
        for (std::size_t i = before; i < anchors.upper.size(); ++i) {
            const auto byte = static_cast<unsigned char>(anchors.upper[i]);
            weights.push_back(byte >= 0xC0 ? 150 : byte >= 0x80 ? 3 : Commonness(byte));
        }
    }
    ChooseAnchors(anchors.upper, weights, anchors.first, anchors.second);
    const auto fold = [&](int at, unsigned char& foldBits, unsigned char& value) {
        const auto a = static_cast<unsigned char>(anchors.upper[at]);
        const auto b = static_cast<unsigned char>(anchors.lower[at]);
        foldBits = static_cast<unsigned char>(a ^ b);
        value = static_cast<unsigned char>(a | b);
    };
    fold(anchors.first, anchors.firstFold, anchors.firstValue);
    fold(anchors.second, anchors.secondFold, anchors.secondValue);
    return true;
}

// PairCost of a key's bytes at two positions.
long AnchorCost(std::string_view key, int first, int second) {
    const auto a = static_cast<unsigned char>(key[first]);
    const auto b = static_cast<unsigned char>(key[second]);
    return PairCost(a, b, Commonness(a), Commonness(b));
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

bool Utf8Equals(const char* text, const KeyAnchors& anchors) {
    for (std::size_t i = 0; i < anchors.upper.size(); ++i) {
        if (text[i] != anchors.upper[i] && text[i] != anchors.lower[i])
            return false;
    }
    return true;
}

// Whether the key form flagged at `at` stands there, starting at or after floor and ending
// before to.
bool FormStandsAt(const KeyAnchors& anchors, const char* floor, const char* at, const char* to) {
    const auto fits = [&](const char* start, std::size_t size) {
        return start >= floor && size <= static_cast<std::size_t>(to - start);
    };
    switch (anchors.form) {
        case KeyForm::Windows1252:
            return fits(at, anchors.key.size()) &&
                   (UpperEquals(at, anchors.key) ||
                    (!anchors.alternative.empty() && UpperEquals(at, anchors.alternative)));
        case KeyForm::Utf8:
            return fits(at, anchors.upper.size()) && Utf8Equals(at, anchors);
        case KeyForm::Unmappable: {
            const auto byte = static_cast<unsigned char>(*at);
            return at < to && byte >= 0xC2 && byte <= 0xF4;
        }
        case KeyForm::Both: {
            const char* ansi = at - anchors.back1252;
            const char* utf8 = at - anchors.backUtf8;
            return (fits(ansi, anchors.key.size()) && UpperEquals(ansi, anchors.key)) ||
                   (fits(utf8, anchors.upper.size()) && Utf8Equals(utf8, anchors));
        }
    }
    return false;
}

// A key with letters above ASCII and an ASCII run, where both encodings hold the same bytes at
// the same distance: one entry for both, anchored on the run's pair that PairCost likes best
// (the last run among equals, for the key's ending tells its forms apart).
bool BothAnchorsFor(std::string_view key, const KeyAnchors& utf8, KeyAnchors& anchors) {
    std::vector<std::size_t> utf8Offset;  // of each character of the key
    std::string spelt;
    for (char c : key) {
        utf8Offset.push_back(spelt.size());
        unsigned char forms[2];
        RawForms(static_cast<unsigned char>(c), forms);
        charset::AppendUtf8(spelt, charset::CodePointOf1252(forms[0]));
    }
    long best = -1;
    for (std::size_t start = 0; start < key.size();) {
        std::size_t end = start;
        while (end < key.size() && static_cast<unsigned char>(key[end]) < 0x80) ++end;
        if (end > start) {
            const std::string_view run = key.substr(start, end - start);
            std::vector<int> weights;
            for (char c : run) weights.push_back(Commonness(static_cast<unsigned char>(c)));
            int first = 0, second = 0;
            ChooseAnchors(run, weights, first, second);
            const auto a = static_cast<unsigned char>(run[first]);
            const auto b = static_cast<unsigned char>(run[second]);
            const long cost = PairCost(a, b, Commonness(a), Commonness(b));
            if (best < 0 || cost <= best) {
                best = cost;
                anchors.back1252 = static_cast<int>(start) + first;
                anchors.second = second - first;
            }
        }
        start = end + 1;
    }
    if (best < 0)
        return false;
    anchors.form = KeyForm::Both;
    anchors.key = key;
    anchors.upper = utf8.upper;
    anchors.lower = utf8.lower;
    anchors.first = 0;
    anchors.backUtf8 = static_cast<int>(utf8Offset[static_cast<std::size_t>(anchors.back1252)]);
    SetAnchor(static_cast<unsigned char>(key[anchors.back1252]), anchors.firstFold,
              anchors.firstValue);
    SetAnchor(static_cast<unsigned char>(key[anchors.back1252 + anchors.second]),
              anchors.secondFold, anchors.secondValue);
    return true;
}

}  // namespace

namespace {

// Two keys that differ in one byte (>MA and <MA) and stand on the same anchors are one entry of
// the plan, its anchors let through the bytes of both: the filter's cost grows with its entries.
void MergeNearKeys(std::vector<KeyAnchors>& keys) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        KeyAnchors& a = keys[i];
        if (a.form != KeyForm::Windows1252 || !a.alternative.empty())
            continue;
        for (std::size_t j = i + 1; j < keys.size(); ++j) {
            const KeyAnchors& b = keys[j];
            if (b.form != KeyForm::Windows1252 || !b.alternative.empty() ||
                b.key.size() != a.key.size() || b.first != a.first || b.second != a.second)
                continue;
            std::size_t differ = 0;
            for (std::size_t k = 0; k < a.key.size(); ++k) differ += a.key[k] != b.key[k] ? 1 : 0;
            // Anchors whose bytes differ in one bit, folded alike, let through no other byte;
            // and a key of two bytes or more keeps an anchor of its own.
            const auto oneBit = [](unsigned char x, unsigned char y) {
                return std::popcount(static_cast<unsigned>(x ^ y)) <= 1;
            };
            if (differ != 1 || a.key.size() < 2 || a.firstFold != b.firstFold ||
                a.secondFold != b.secondFold || !oneBit(a.firstValue, b.firstValue) ||
                !oneBit(a.secondValue, b.secondValue))
                continue;
            const auto widen = [](unsigned char& fold, unsigned char& value,
                                  unsigned char otherFold, unsigned char otherValue) {
                fold = static_cast<unsigned char>(fold | otherFold | (value ^ otherValue));
                value = static_cast<unsigned char>(value | otherValue | fold);
            };
            widen(a.firstFold, a.firstValue, b.firstFold, b.firstValue);
            widen(a.secondFold, a.secondValue, b.secondFold, b.secondValue);
            a.alternative = b.key;
            keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(j));
            break;
        }
    }
}

}  // namespace

FilterPlan MakeFilterPlan(std::span<const std::string_view> keys) {
    FilterPlan plan;
    for (std::string_view key : keys) {
        if (key.empty()) {
            plan.matchesEverything = true;
        } else if (CanEverMatch(key)) {
            if (!NeedsUtf8Form(key)) {
                plan.keys.push_back(AnchorsFor(key));
                continue;
            }
            KeyAnchors utf8;
            utf8.key = key;
            if (!Utf8AnchorsFor(key, utf8))
                plan.tooManyKeys = true;
            // One entry for both encodings when its anchors are as good as those the key's own
            // bytes would have; else one for each, which costs the filter a test more but lets
            // through no more lines than each encoding's own anchors do.
            KeyAnchors ansi = AnchorsFor(key);
            KeyAnchors both;
            if (utf8.form == KeyForm::Utf8 && utf8.upper.size() > key.size() &&
                key.find('?') == std::string_view::npos && BothAnchorsFor(key, utf8, both) &&
                AnchorCost(key, both.back1252, both.back1252 + both.second) <=
                    AnchorCost(key, ansi.first, ansi.second) &&
                both.second >= ansi.second - ansi.first) {
                plan.keys.push_back(std::move(both));
            } else {
                plan.keys.push_back(std::move(ansi));
                plan.keys.push_back(std::move(utf8));
            }
        }
    }
    MergeNearKeys(plan.keys);
    plan.tooManyKeys =
        plan.tooManyKeys || plan.keys.size() > static_cast<std::size_t>(kMaxFilterKeys);
    return plan;
}

std::uint64_t KeepNeeded(const FilterPlan& plan, const char* floor, const char* start,
                         std::uint64_t flagged, const char* to) {
    std::uint64_t needed = 0;
    for (std::uint64_t rest = flagged; rest != 0; rest &= rest - 1) {
        const int bit = __builtin_ctzll(rest);
        const char* at = start + bit;
        bool need = *at == '\r' || *at == 0x1A;
        if (!need && at < to) {
            need = std::any_of(plan.keys.begin(), plan.keys.end(), [&](const KeyAnchors& anchors) {
                return FormStandsAt(anchors, floor, at, to);
            });
        }
        if (need)
            needed |= std::uint64_t{1} << bit;
    }
    return needed;
}

CandidateBlock FindBlockPortable(const FilterPlan& plan, const char* floor, const char* from,
                                 const char* to) {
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
            mask = KeepNeeded(plan, floor, start, mask, to);
        if (mask != 0)
            return {start, mask};
    }
    return {to, 0};
}

}  // namespace almanac::dayscan
