#include "charset/charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charset/ascii.h"
#include "reference/iconv_utf8.h"

namespace {

struct UpperCase {
    unsigned char in, out;
};

TEST(Upper1252, LettersOfTheCodePageAndNothingElse) {
    const UpperCase cases[] = {
        {'a', 'A'},           {'z', 'Z'},           {0xE4, 0xC4} /* ä */, {0xF6, 0xD6} /* ö */,
        {0xE5, 0xC5} /* å */, {0x9A, 0x8A} /* š */, {0x9C, 0x8C} /* œ */, {0x9E, 0x8E} /* ž */,
        {0xFF, 0x9F} /* ÿ */, {0xE0, 0xC0},         {0xFE, 0xDE},         {0xF7, 0xF7} /* ÷ */,
        {0xDF, 0xDF} /* ß */, {0xB5, 0xB5} /* µ */, {'A', 'A'},           {'0', '0'},
        {0xC4, 0xC4},         {0x8A, 0x8A},         {0x00, 0x00},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(charset::kUpper1252[c.in], c.out) << "byte 0x" << std::hex << int(c.in);
    }
    // Exactly 26 + 30 + 4 bytes change.
    int changed = 0;
    for (int b = 0; b < 256; ++b) changed += charset::kUpper1252[b] != b;
    EXPECT_EQ(changed, 26 + 30 + 4);
}

TEST(Utf8From1252, EveryByteRoundTrips) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = charset::Utf8From1252(all);
    EXPECT_TRUE(charset::IsValidUtf8(utf8));
    EXPECT_EQ(charset::Utf8To1252(utf8), all);
}

struct Conversion {
    const char* cp1252;
    const char* utf8;
};

TEST(Utf8From1252, KnownCharacters) {
    const Conversion cases[] = {
        {"P\xE4iv\xE4", "P\xC3\xA4iv\xC3\xA4"},                                // Päivä
        {"\x80", "\xE2\x82\xAC"},                                              // €
        {"\x8A\x9A\x8E\x9E\x9F", "\xC5\xA0\xC5\xA1\xC5\xBD\xC5\xBE\xC5\xB8"},  // ŠšŽžŸ
        {"\x93x\x94", "\xE2\x80\x9Cx\xE2\x80\x9D"},                            // “x”
        {"\x81", "\xC2\x81"},  // undefined byte keeps its value
        {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(charset::Utf8From1252(c.cp1252), c.utf8) << c.cp1252;
        EXPECT_EQ(charset::Utf8To1252(c.utf8), c.cp1252) << c.utf8;
    }
}

TEST(Utf8To1252, MissingAndMalformedBecomeQuestionMarks) {
    const Conversion cases[] = {
        {"?", "\xE2\x82\xBD"},  // ₽ is not in 1252
        {"a?b",
         "a\xF0\x9F\x98\x80"
         "b"},                    // emoji
        {"?", "\xC3"},            // cut short
        {"??", "\xC0\xAF"},       // overlong
        {"???", "\xED\xA0\x80"},  // surrogate
        {"?A",
         "\xFF"
         "A"},
        {"?", "\x80"},  // lone continuation byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(charset::Utf8To1252(c.utf8), c.cp1252) << c.utf8;
    }
}

// Exactly: the characters up to the limit, and whether 1252 holds each of them.
TEST(Utf8To1252Exactly, SaysWhetherEveryCharacterUpToTheLimitIsIn1252) {
    const struct {
        std::string utf8;
        std::size_t most;
        bool exact;
        std::string cp1252;
    } cases[] = {
        {"\xC3\x84iti \xE2\x82\xAC", std::string::npos, true, "\xC4iti \x80"},
        {"a\xE2\x82\xBD"
         "b",
         std::string::npos, false, "a?b"},            // ₽ is not in 1252
        {"ab\xC3", std::string::npos, false, "ab?"},  // cut short
        {"abcdef", 3, true, "abc"},
        {"ab\xC3\x84\xE2\x82\xBD", 3, true, "ab\xC4"},  // what lies past the limit is not read
        {"ab\xE2\x82\xBD", 3, false, "ab?"},
        {"", 3, true, ""},
    };
    for (const auto& c : cases) {
        std::string text = "left over";
        EXPECT_EQ(charset::Utf8To1252Exactly(c.utf8, text, c.most), c.exact) << c.utf8;
        EXPECT_EQ(text, c.cp1252) << c.utf8;
    }
}

// ASCII's letters fold, and nothing else does: a word of a format compared in any case.
TEST(Ascii, OnlyAsciiLettersFold) {
    EXPECT_TRUE(charset::SameIgnoringAsciiCase("Notepad.EXE", "notepad.exe"));
    EXPECT_FALSE(charset::SameIgnoringAsciiCase("\xC4", "\xE4"));  // Ä and ä in 1252
    EXPECT_FALSE(charset::SameIgnoringAsciiCase("@[", "`{"));      // the bytes beside A and Z
    EXPECT_FALSE(charset::SameIgnoringAsciiCase("abc", "ab"));
    EXPECT_EQ(charset::AsciiLowerCopy("AZaz@[\xC4"), "azaz@[\xC4");
    EXPECT_TRUE(charset::StartsIgnoringAsciiCase("FILE://x", "file:"));
    EXPECT_FALSE(charset::StartsIgnoringAsciiCase("fil", "file:"));
    EXPECT_EQ(charset::Trimmed(" \t x y\t "), "x y");
    EXPECT_EQ(charset::Trimmed("\r\nx\r\n", " \t\r\n"), "x");
    EXPECT_EQ(charset::Trimmed(" \t "), "");
}

TEST(Utf8Validator, FedInPieces) {
    struct Case {
        std::string text;
        bool valid, multiByte;
    } cases[] = {
        {"plain ascii", true, false},        {"\xEF\xBB\xBFmark", true, true},
        {"P\xC3\xA4iv\xC3\xA4", true, true}, {"P\xE4iv\xE4", false, true},  // Windows-1252 Päivä
        {"cut \xE2\x82", false, true},                                      // open at the end
        {"\xF4\x90\x80\x80", false, true},                                  // beyond U+10FFFF
    };
    for (const auto& c : cases) {
        for (std::size_t split = 0; split <= c.text.size(); ++split) {
            charset::Utf8Validator v;
            v.Feed(std::string_view(c.text).substr(0, split));
            v.Feed(std::string_view(c.text).substr(split));
            EXPECT_EQ(v.Complete(), c.valid) << c.text << " split at " << split;
            EXPECT_EQ(v.SawMultiByte(), c.multiByte) << c.text;
        }
    }
}

// The code points and malformed bytes the decoder reports for a text fed in two pieces split at
// at, closed with Finish.
std::u32string DecodeSplit(std::string_view text, std::size_t at) {
    std::u32string out;
    const auto emit = [&out](char32_t codePoint) { out += codePoint; };
    charset::Utf8Decoder decoder;
    decoder.Feed(text.substr(0, at), emit);
    decoder.Feed(text.substr(at), emit);
    decoder.Finish(emit);
    return out;
}

std::string Hex(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        static const char* kDigits = "0123456789ABCDEF";
        const auto b = static_cast<unsigned char>(c);
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
        out += ' ';
    }
    return out;
}

std::string Hex(std::u32string_view codePoints) {
    std::string out;
    for (const char32_t c : codePoints)
        out += (c == charset::Utf8Decoder::kMalformed ? std::string("bad")
                                                      : "U+" + std::to_string(c)) +
               ' ';
    return out;
}

constexpr char32_t X = charset::Utf8Decoder::kMalformed;

// Each side of every edge of the encoding: the last and first code point of each length, the
// surrogates and the top of Unicode, the overlong forms, and sequences cut short or broken.
TEST(Utf8Decoder, EdgesOfTheEncoding) {
    const struct {
        std::string bytes;
        std::u32string decoded;
    } cases[] = {
        {"\x7F", {0x7F}},
        {"\xC2\x80", {0x80}},
        {"\xDF\xBF", {0x7FF}},
        {"\xE0\xA0\x80", {0x800}},
        {"\xEF\xBF\xBF", {0xFFFF}},
        {"\xF0\x90\x80\x80", {0x10000}},
        {"\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"\xF4\x90\x80\x80", {X, X, X, X}},  // U+110000
        {"\xF5\x80\x80\x80", {X, X, X, X}},
        {"\xED\x9F\xBF", {0xD7FF}},
        {"\xED\xA0\x80", {X, X, X}},  // U+D800
        {"\xED\xBF\xBF", {X, X, X}},  // U+DFFF
        {"\xEE\x80\x80", {0xE000}},
        {"\xC0\x80", {X, X}},  // overlong forms of U+0000
        {"\xC1\xBF", {X, X}},
        {"\xE0\x80\x80", {X, X, X}},
        {"\xE0\x9F\xBF", {X, X, X}},
        {"\xF0\x80\x80\x80", {X, X, X, X}},
        {"\xF0\x8F\xBF\xBF", {X, X, X, X}},
        {"\x80", {X}},
        {"\xBF", {X}},
        {"\xFE\xFF", {X, X}},
        {"\xC3", {X}},  // cut short at the end
        {"\xE2\x82", {X, X}},
        {"\xF0\x9F\x98", {X, X, X}},
        {"\xE2\x82"
         "A",
         {X, X, 'A'}},                      // broken by ASCII, which stays
        {"\xE2\xE2\x82\xAC", {X, 0x20AC}},  // broken by a new lead, which starts afresh
        {"\xC3\xA4\xA4", {0xE4, X}},
        {"A\xEF\xBB\xBF"
         "B",
         {'A', 0xFEFF, 'B'}},
    };
    for (const auto& c : cases) {
        for (std::size_t at = 0; at <= c.bytes.size(); ++at) {
            EXPECT_EQ(DecodeSplit(c.bytes, at), c.decoded)
                << Hex(c.bytes) << "split at " << at << ": got " << Hex(DecodeSplit(c.bytes, at));
        }
        const bool valid = c.decoded.find(X) == std::u32string::npos;
        EXPECT_EQ(charset::IsValidUtf8(c.bytes), valid) << Hex(c.bytes);
        // The C library agrees on every case.
        const auto byIconv = charset::iconv_reference::DecodeUtf8(c.bytes);
        EXPECT_EQ(byIconv.valid, valid) << Hex(c.bytes);
        if (valid) {
            EXPECT_EQ(byIconv.codePoints, c.decoded) << Hex(c.bytes);
        }
        std::string expected1252;
        for (const char32_t codePoint : c.decoded) {
            const int byte = codePoint == X ? -1 : charset::ByteFor1252(codePoint);
            expected1252 += byte < 0 ? '?' : static_cast<char>(byte);
        }
        EXPECT_EQ(charset::Utf8To1252(c.bytes), expected1252) << Hex(c.bytes);
    }
}

// The validator is told about each piece as it comes; once false it stays false.
TEST(Utf8Validator, StaysInvalidAndSeesMultiByteAtTheFirstHighByte) {
    charset::Utf8Validator v;
    EXPECT_TRUE(v.Feed("abc"));
    EXPECT_FALSE(v.SawMultiByte());
    EXPECT_TRUE(v.Feed("\xE2"));
    EXPECT_TRUE(v.SawMultiByte());
    EXPECT_FALSE(v.Complete());
    EXPECT_TRUE(v.Feed("\x82\xAC"));
    EXPECT_TRUE(v.Complete());
    EXPECT_FALSE(v.Feed("\xE0\x80"));
    EXPECT_FALSE(v.Feed("abc"));
    EXPECT_FALSE(v.Complete());
}

TEST(CodePage1252, TableMatchesTheCLibrary) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const char32_t ours = charset::CodePointOf1252(byte);
        const long byIconv = charset::iconv_reference::CodePointOf1252(byte);
        // iconv leaves the five undefined bytes out; they stand for the C1 control of their value.
        EXPECT_EQ(ours, byIconv < 0 ? char32_t(b) : char32_t(byIconv)) << "byte " << b;
        EXPECT_EQ(charset::ByteFor1252(ours), b) << "byte " << b;
    }
    EXPECT_EQ(charset::ByteFor1252(0x0100), -1);
    EXPECT_EQ(charset::ByteFor1252(0x0080), -1);  // a C1 control that the code page replaced
    EXPECT_EQ(charset::ByteFor1252(0x009F), -1);
}

// The text characters of the code page: what may be typed and what a terminal may be shown.
TEST(CodePage1252, TextCharacters) {
    const struct {
        unsigned char byte;
        bool text;
    } cases[] = {
        {0x00, false}, {0x09, false}, {0x1F, false}, {0x20, true}, {0x7E, true},  {0x7F, false},
        {0x80, true},  {0x81, false}, {0x82, true},  {0x8C, true}, {0x8D, false}, {0x8E, true},
        {0x8F, false}, {0x90, false}, {0x91, true},  {0x9C, true}, {0x9D, false}, {0x9E, true},
        {0x9F, true},  {0xA0, true},  {0xE4, true},  {0xFF, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(charset::IsTextCharacter1252(c.byte), c.text) << "byte " << int(c.byte);
}

}  // namespace
