// Windows-1252 string literals written in UTF-8 source: "Tänään on :"_ansi is the 1252 text
// "T\xE4n\xE4\xE4n on :", converted while compiling. A character that 1252 lacks, or malformed
// UTF-8, stops the compilation.
#pragma once

#include <array>
#include <cstddef>

namespace platform::ansi_detail {

template <std::size_t N>
struct Utf8Source {
    char text[N]{};
    constexpr Utf8Source(const char (&source)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = source[i];
    }
};

// Called only where a literal cannot be converted; being not constexpr, it stops the build.
inline void NotWindows1252() {}

// The 1252 byte of a code point (0x80–0x9F hold the typographic characters).
constexpr char ByteOf(char32_t codePoint) {
    constexpr char32_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<char>(codePoint);
    for (int i = 0; i < 32; ++i)
        if (high[i] == codePoint)
            return static_cast<char>(0x80 + i);
    NotWindows1252();
    return '?';
}

// Decodes one UTF-8 sequence at text[i]; advances i.
constexpr char32_t Decode(const char* text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80)
        return lead;
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
    if (more < 0 || lead > 0xF4)
        NotWindows1252();
    char32_t code = lead & (0x3F >> more);
    for (; more > 0; --more) {
        const auto next = static_cast<unsigned char>(text[i++]);
        if ((next & 0xC0) != 0x80)
            NotWindows1252();
        code = (code << 6) | (next & 0x3F);
    }
    return code;
}

template <Utf8Source S>
constexpr std::size_t CountCharacters() {
    std::size_t count = 0;
    for (std::size_t i = 0; S.text[i] != '\0';) {
        Decode(S.text, i);
        ++count;
    }
    return count;
}

template <Utf8Source S>
struct Converted {
    static constexpr std::array<char, CountCharacters<S>() + 1> Make() {
        std::array<char, CountCharacters<S>() + 1> out{};
        std::size_t o = 0;
        for (std::size_t i = 0; S.text[i] != '\0';) out[o++] = ByteOf(Decode(S.text, i));
        return out;
    }
    static constexpr std::array<char, CountCharacters<S>() + 1> value = Make();
};

}  // namespace platform::ansi_detail

// "Päiväys:"_ansi: the literal as a NUL-terminated Windows-1252 text with static storage.
template <platform::ansi_detail::Utf8Source S>
constexpr const char* operator""_ansi() {
    return platform::ansi_detail::Converted<S>::value.data();
}
