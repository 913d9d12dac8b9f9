// Windows-1252, the character set of the day files and of every text the program handles,
// and its conversion to and from UTF-8, which the toolkit and terminals use.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace charset {

// Every lower-case letter of Windows-1252 mapped to its capital; all other bytes map to
// themselves (ß and µ have no capital in the code page and stay as they are).
extern const std::array<unsigned char, 256> kUpper1252;

inline char Upper1252(char c) {
    return static_cast<char>(kUpper1252[static_cast<unsigned char>(c)]);
}

// Upper-cases a NUL-terminated or sized 1252 text in place.
void Upper1252InPlace(char* text);
void Upper1252InPlace(char* text, std::size_t length);
std::string Upper1252Copy(std::string_view text);

// The Unicode code point of one 1252 byte. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value, so that every
// byte survives a round trip.
char32_t CodePointOf1252(unsigned char byte);

// The 1252 byte for a code point, or -1 when the code page has no such character.
int ByteFor1252(char32_t codePoint);

std::string Utf8From1252(std::string_view text);

// Converts UTF-8 to 1252. A character that 1252 lacks becomes '?', and so does every byte of
// a malformed sequence.
std::string Utf8To1252(std::string_view text);

// Utf8Validator tells whether a text is valid UTF-8, fed in pieces of any size.
class Utf8Validator {
public:
    // Feeds the next piece; returns false once the text seen so far cannot be valid UTF-8.
    bool Feed(std::string_view piece);
    // True when everything fed is valid and no sequence is left open.
    bool Complete() const { return valid_ && pending_ == 0; }
    bool Valid() const { return valid_; }
    // True when a multi-byte sequence has been seen.
    bool SawMultiByte() const { return sawMultiByte_; }

private:
    bool valid_ = true;
    bool sawMultiByte_ = false;
    int pending_ = 0;         // continuation bytes still expected
    unsigned char low_ = 0x80;   // allowed range of the next continuation byte
    unsigned char high_ = 0xBF;
};

bool IsValidUtf8(std::string_view text);

}  // namespace charset
