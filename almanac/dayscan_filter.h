// The candidate filter of the fast scan: which positions of the raw text might start a key, or
// hold a byte that the line rules must see (a CR that is not directly before an LF, a Ctrl-Z).
//
// A key matches a piece's upper-cased text only if the raw text holds, at some position, bytes
// that upper-case to the key. That holds as long as no CR stands inside the line (a CR before
// the LF is dropped at the end and joins nothing), and such a CR is itself flagged. So every line
// with a selected piece has a flagged position, and only those lines need the line rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace almanac::dayscan {

inline constexpr int kMaxFilterKeys = 8;
// The anchors are taken from the first bytes of a key, so the filter reads only so far ahead.
inline constexpr int kMaxAnchorOffset = 63;
// Bytes after the text that the filters may read (and whose flags the caller ignores).
inline constexpr std::size_t kFilterOverread = 64 + kMaxAnchorOffset + 64;

// Two positions of one key and which raw bytes can stand there. A capital letter matches itself
// and its small letter, other bytes only themselves; the filter tests (byte | fold) == value,
// which lets through those bytes (and, for a pair that differs in more than one bit, a few
// others, which the exact check then turns away).
struct KeyAnchors {
    std::string_view key;
    int first = 0;
    int second = 0;
    unsigned char firstFold = 0, firstValue = 0;
    unsigned char secondFold = 0, secondValue = 0;
};

struct FilterPlan {
    std::vector<KeyAnchors> keys;
    bool matchesEverything = false;  // an empty key: every piece is selected
    bool tooManyKeys = false;        // more than the filters take
};

// Keys that no piece can ever contain (a CR, LF, NUL or Ctrl-Z in them, a byte that an
// upper-cased text never holds, longer than a piece) are left out of the plan.
FilterPlan MakeFilterPlan(std::span<const std::string_view> keys);

struct CandidateBlock {
    const char* start;   // a block of 64 positions, or a position at or after `to`: none left
    std::uint64_t mask;  // bit i: start + i needs the line rules
};

// Looks at blocks of 64 positions from `from` on, while a block starts before `to`, and returns
// the first one with a position that needs the line rules: a key starts there in the raw text
// (and ends before `to`), or it holds a CR not followed by LF, or a Ctrl-Z. Positions at or after
// `to` may be flagged too. Every path gives the same masks.
using BlockFinder = CandidateBlock (*)(const FilterPlan& plan, const char* from, const char* to);

// The exact check behind the vector filters: keeps the flagged positions of a block that really
// need the line rules.
std::uint64_t KeepNeeded(const FilterPlan& plan, const char* start, std::uint64_t flagged,
                         const char* to);

CandidateBlock FindBlockPortable(const FilterPlan& plan, const char* from, const char* to);
#if defined(__x86_64__) || defined(__i386__)
CandidateBlock FindBlockSse2(const FilterPlan& plan, const char* from, const char* to);
CandidateBlock FindBlockAvx2(const FilterPlan& plan, const char* from, const char* to);
#endif

}  // namespace almanac::dayscan
