// What the user types into the input boxes: the rules for what may be typed, the capitals the
// box delivers, and the check and normalisation that turn a typed date such as 1.5 or 24,12 into
// the date key dd.mm. The window, its input box and almiko-cli all take typed text by these rules.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "charset/charset.h"

namespace almanac {

// The input boxes take at most this many characters (their buffers hold 25 with the terminator).
inline constexpr std::size_t kInputLimit = 24;

// A typed date of fewer characters is not taken, nor a search word.
inline constexpr std::size_t kShortestDate = 3;
inline constexpr std::size_t kShortestWord = 3;

// The characters that may be typed: the text characters of Windows-1252, no control character
// (the five bytes the code page leaves undefined stand for C1 controls). The input box, in the
// platform layer, which sees only the charset, applies the same charset rule itself.
constexpr bool MayBeTyped(char c) {
    return charset::IsTextCharacter1252(static_cast<unsigned char>(c));
}

// The text as the input box delivers it: every letter a capital by the Windows-1252 rules, at
// most maxChars characters (bytes). Which characters may be typed is not looked at here.
std::string TypedInput(std::string_view text1252, std::size_t maxChars = kInputLimit);

// 0 when the characters before the first non-digit are followed by '.' or ',' (or there is no
// non-digit), 1 otherwise. Nothing after the first separator is looked at.
int CheckDateChars(std::string_view text);

// Rewrites a typed date in place into the form dd.mm. Returns 0 when text holds the result,
// 1 when it was rejected: by the character test (text unchanged) or by the length test, shorter
// than 3 or longer than 6 characters (text emptied). Day and month are not range-checked.
int NormalizeDate(std::string& text);

}  // namespace almanac
