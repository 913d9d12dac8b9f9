// Windows-1252 string literals written in UTF-8 source: "Tänään on :"_ansi is the 1252 text
// "T\xE4n\xE4\xE4n on :" with static storage, converted while compiling by the same decoder and
// code-page table as every text read at run time. A character that 1252 lacks, or malformed
// UTF-8, stops the compilation.
//
// The operator takes the literal's characters as a template parameter pack, a form that both
// g++ and clang++ support. The standard form, a class-type template parameter, crashes clang 14
// wherever it has to print such a literal in a note, which it does for a literal inside a
// std::string expression in a function.
#pragma once

#include <array>
#include <cstddef>
#include <type_traits>

#include "charset/charset.h"

namespace charset::literal_detail {

// Called only where a literal cannot be converted; being not constexpr, it stops the build.
inline void NotWindows1252() {}

template <char... Utf8>
struct Literal {
    template <typename Emit>
    static constexpr void Decode(Emit&& emit) {
        Utf8Decoder decoder;
        for (const char c : {Utf8..., '\0'}) {
            if (c != '\0')
                decoder.Feed(static_cast<unsigned char>(c), emit);
        }
        decoder.Finish(emit);
    }

    static constexpr std::size_t Length() {
        std::size_t length = 0;
        Decode([&length](char32_t) { ++length; });
        return length;
    }

    static constexpr std::array<char, Length() + 1> Convert() {
        std::array<char, Length() + 1> text{};
        std::size_t at = 0;
        Decode([&](char32_t codePoint) {
            const int byte = codePoint == Utf8Decoder::kMalformed ? -1 : ByteFor1252(codePoint);
            if (byte < 0)
                NotWindows1252();
            text[at++] = static_cast<char>(byte);
        });
        return text;
    }

    static constexpr std::array<char, Length() + 1> kText = Convert();
};

}  // namespace charset::literal_detail

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wgnu-string-literal-operator-template"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#endif

// "Päiväys:"_ansi: the literal as a NUL-terminated Windows-1252 text with static storage.
template <typename Char, Char... Utf8>
constexpr const char* operator""_ansi() {
    static_assert(std::is_same_v<Char, char>, "a Windows-1252 literal is a plain string literal");
    return charset::literal_detail::Literal<Utf8...>::kText.data();
}

#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
