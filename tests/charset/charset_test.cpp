#include "charset/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct UpperCase {
    unsigned char in, out;
};

TEST(Upper1252, LettersOfTheCodePageAndNothingElse) {
    const UpperCase cases[] = {
        {'a', 'A'}, {'z', 'Z'}, {0xE4, 0xC4} /* ä */, {0xF6, 0xD6} /* ö */, {0xE5, 0xC5} /* å */,
        {0x9A, 0x8A} /* š */, {0x9C, 0x8C} /* œ */, {0x9E, 0x8E} /* ž */, {0xFF, 0x9F} /* ÿ */,
        {0xE0, 0xC0}, {0xFE, 0xDE}, {0xF7, 0xF7} /* ÷ */, {0xDF, 0xDF} /* ß */,
        {0xB5, 0xB5} /* µ */, {'A', 'A'}, {'0', '0'}, {0xC4, 0xC4}, {0x8A, 0x8A}, {0x00, 0x00},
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
        {"P\xE4iv\xE4", "P\xC3\xA4iv\xC3\xA4"},          // Päivä
        {"\x80", "\xE2\x82\xAC"},                        // €
        {"\x8A\x9A\x8E\x9E\x9F", "\xC5\xA0\xC5\xA1\xC5\xBD\xC5\xBE\xC5\xB8"},  // ŠšŽžŸ
        {"\x93x\x94", "\xE2\x80\x9Cx\xE2\x80\x9D"},      // “x”
        {"\x81", "\xC2\x81"},                            // undefined byte keeps its value
        {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(charset::Utf8From1252(c.cp1252), c.utf8) << c.cp1252;
        EXPECT_EQ(charset::Utf8To1252(c.utf8), c.cp1252) << c.utf8;
    }
}

TEST(Utf8To1252, MissingAndMalformedBecomeQuestionMarks) {
    const Conversion cases[] = {
        {"?", "\xE2\x82\xBD"},            // ₽ is not in 1252
        {"a?b", "a\xF0\x9F\x98\x80" "b"},  // emoji
        {"?", "\xC3"},                     // cut short
        {"??", "\xC0\xAF"},                // overlong
        {"???", "\xED\xA0\x80"},           // surrogate
        {"?A", "\xFF" "A"},
        {"?", "\x80"},                     // lone continuation byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(charset::Utf8To1252(c.utf8), c.cp1252) << c.utf8;
    }
}

TEST(Utf8Validator, FedInPieces) {
    struct Case {
        std::string text;
        bool valid, multiByte;
    } cases[] = {
        {"plain ascii", true, false},
        {"\xEF\xBB\xBFmark", true, true},
        {"P\xC3\xA4iv\xC3\xA4", true, true},
        {"P\xE4iv\xE4", false, true},      // Windows-1252 Päivä
        {"cut \xE2\x82", false, true},     // open at the end
        {"\xF4\x90\x80\x80", false, true}, // beyond U+10FFFF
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

}  // namespace
