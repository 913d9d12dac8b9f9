// What the user types into the input boxes: the capitals the box delivers, and the check and
// normalisation that turn a typed date such as 1.5 or 24,12 into the date key dd.mm.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace almanac {

// The input boxes take at most this many characters (their buffers hold 25 with the terminator).
inline constexpr std::size_t kInputLimit = 24;

// The text as the input box delivers it: every letter a capital by the Windows-1252 rules, at
// most maxChars characters (bytes).
std::string TypedInput(std::string_view text1252, std::size_t maxChars = kInputLimit);

// 0 when the characters before the first non-digit are followed by '.' or ',' (or there is no
// non-digit), 1 otherwise. Nothing after the first separator is looked at.
int CheckDateChars(std::string_view text);

// Rewrites a typed date in place into the form dd.mm. Returns 0 when text holds the result,
// 1 when it was rejected: by the character test (text unchanged) or by the length test, shorter
// than 3 or longer than 6 characters (text emptied). Day and month are not range-checked.
int NormalizeDate(std::string& text);

}  // namespace almanac
