#include "almanac/typeddate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NormalizeCase {
    const char* typed;
    const char* result;
    int returns;
};

TEST(NormalizeDate, TypedFormsBecomeDateKeys) {
    const NormalizeCase cases[] = {
        {"24.12.", "24.12.", 0},
        {"24.12", "24.12.", 0},
        {"1.5", "01.05.", 0},
        {"1.5.", "01.05.", 0},
        {"1,5,", "01.05.", 0},
        {"24,1", "24.01.", 0},
        {"01.05", "01.05.", 0},
        {"1.12.", "01.12.", 0},
        {"123", "01203.", 0},
        {"1.A", "01.0A.", 0},
        {"12", "", 1},
        {"24.12.1994", "", 1},
        {"A1.2", "A1.2", 1},
        // A comma is taken wherever a full stop is.
        {"24,12,", "24.12.", 0},
        {"1,12", "01.12.", 0},
        // Six digits pass both tests and become an eight-character key that matches no date.
        {"241294", "0241294.", 0},
        // No range check: these simply select nothing.
        {"35.13.", "35.13.", 0},
        // An accented capital before the first separator is no digit.
        {"\xC4"
         "1.2",
         "\xC4"
         "1.2",
         1},
        {"1\xC4.2", "1\xC4.2", 1},
        // Only the characters before the first separator are looked at.
        {"1.\xC4", "01.0\xC4.", 0},
        // Three characters ending in a separator stay as the other rules leave them: the month
        // rule looks at position 4, which such a text does not reach.
        {"12.", "12.", 0},
        {"12,", "12.", 0},
        {"1..", "1..", 0},
        {"", "", 1},
        {"1234567", "", 1},
    };
    for (const auto& c : cases) {
        std::string text = c.typed;
        const int returned = almanac::NormalizeDate(text);
        EXPECT_EQ(returned, c.returns) << "typed \"" << c.typed << "\"";
        EXPECT_EQ(text, c.result) << "typed \"" << c.typed << "\"";
    }
}

TEST(CheckDateChars, LooksUpToTheFirstNonDigit) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"", 0},     {"123", 0},   {"1.", 0},   {"12,", 0},  {".x", 0},
        {",", 0},    {"1.x-y", 0}, {"x", 1},    {"1x.2", 1}, {"1 .2", 1},
        {"-1.2", 1}, {"1/2", 1},   {"\xC4", 1}, {"\xB2", 1}, {"12\x80", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(almanac::CheckDateChars(c.text), c.expected) << "text \"" << c.text << "\"";
    }
}

TEST(TypedInput, CapitalsAndAtMostTwentyFourCharacters) {
    const struct {
        std::string typed;
        std::string expected;
    } cases[] = {
        {"joulu", "JOULU"},
        {"m\xE4nty", "M\xC4NTY"},  // mänty
        {"\xE5\xF6\xFF\x9A", "\xC5\xD6\x9F\x8A"},
        {"24.12.", "24.12."},
        {"", ""},
        {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWX"},
        {std::string(24, 'x'), std::string(24, 'X')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(almanac::TypedInput(c.typed), c.expected) << "typed \"" << c.typed << "\"";
    }
    EXPECT_EQ(almanac::TypedInput("abcdef", 3), "ABC");
}

}  // namespace
