// The candidate filter of the fast scan: which positions of the raw text might hold a key, or
// hold a byte that the line rules must see (a CR that is not directly before an LF, a Ctrl-Z).
//
// A key matches a piece's upper-cased text only if the raw text holds, at some position, bytes
// that upper-case to the key: in a Windows-1252 line the key's own bytes, in a UTF-8 line the
// UTF-8 spelling of its characters (a '?' standing for any character the code page lacks). That
// holds as long as no CR stands inside the line (a CR before the LF is dropped at the end and
// joins nothing), and such a CR is itself flagged. So every line with a selected piece has a
// flagged position, and only those lines need the line rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace almanac::dayscan {

inline constexpr int kMaxFilterKeys = 8;
// The anchors are taken from the first bytes of a key, so the filter reads only so far ahead.
inline constexpr int kMaxAnchorOffset = 63;
// Bytes after the text that the filters may read (and whose flags the caller ignores).
inline constexpr std::size_t kFilterOverread = 64 + kMaxAnchorOffset + 64;

// How a key stands in the raw text of a line.
enum class KeyForm {
    Windows1252,  // byte for byte, capitals matching their small letters too
    Utf8,         // a UTF-8 line's characters, spelt out: `upper` or `lower` at each byte
    Unmappable,   // a key of '?' only: any character the code page lacks, in a UTF-8 line
    // Either of the first two, for a key with letters above ASCII: anchored on ASCII bytes that
    // stand alike in both, so that one test serves both. Its positions are those of its first
    // anchor, which stands `back1252` or `backUtf8` bytes after the key's start.
    Both,
};

// Two positions of one key form and which raw bytes can stand there. A capital letter matches
// itself and its small letter, other bytes only themselves; the filter tests (byte | fold) ==
// value, which lets through those bytes (and, for a pair that differs in more than one bit, a few
// others, which the exact check then turns away).
struct KeyAnchors {
    KeyForm form = KeyForm::Windows1252;
    std::string_view key;  // as given (Windows1252)
    // Windows1252: a second key of the same length and anchors that differs from key in one
    // byte, which the anchors' folds let through as well; empty for none.
    std::string_view alternative;
    std::string upper;  // the UTF-8 bytes of the capitals (Utf8)
    std::string lower;  // the same characters small, byte for byte as long
    int back1252 = 0, backUtf8 = 0;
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
// upper-cased text never holds, longer than a piece) are left out of the plan. A key that a UTF-8
// line would hold in other bytes (a letter above ASCII, a '?' for a character the code page
// lacks) has a second form for such lines: its UTF-8 spelling, or for a key with '?' the longest
// part of it without one.
FilterPlan MakeFilterPlan(std::span<const std::string_view> keys);

struct CandidateBlock {
    const char* start;   // a block of 64 positions, or a position at or after `to`: none left
    std::uint64_t mask;  // bit i: start + i needs the line rules
};

// Looks at blocks of 64 positions from `from` on, while a block starts before `to`, and returns
// the first one with a position that needs the line rules: a key stands there in the raw text
// (starting at or after `floor`, at or before `from`, and ending before `to`), or it holds a CR
// not followed by LF, or a Ctrl-Z. Positions at or after `to` may be flagged too. Every path
// gives the same masks.
using BlockFinder = CandidateBlock (*)(const FilterPlan& plan, const char* floor, const char* from,
                                       const char* to);

// The exact check behind the vector filters: keeps the flagged positions of a block that really
// need the line rules.
std::uint64_t KeepNeeded(const FilterPlan& plan, const char* floor, const char* start,
                         std::uint64_t flagged, const char* to);

CandidateBlock FindBlockPortable(const FilterPlan& plan, const char* floor, const char* from,
                                 const char* to);
#if defined(__x86_64__) || defined(__i386__)
CandidateBlock FindBlockSse2(const FilterPlan& plan, const char* floor, const char* from,
                             const char* to);
CandidateBlock FindBlockAvx2(const FilterPlan& plan, const char* floor, const char* from,
                             const char* to);
CandidateBlock FindBlockAvx512(const FilterPlan& plan, const char* floor, const char* from,
                               const char* to);
#endif

}  // namespace almanac::dayscan
