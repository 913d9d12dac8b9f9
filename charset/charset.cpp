#include "charset/charset.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace charset {

void Upper1252InPlace(char* text) {
    for (; *text != '\0'; ++text) *text = Upper1252(*text);
}

void Upper1252InPlace(char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) text[i] = Upper1252(text[i]);
}

std::string Upper1252Copy(std::string_view text) {
    std::string out(text);
    Upper1252InPlace(out.data(), out.size());
    return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Utf8From1252(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) AppendUtf8(out, CodePointOf1252(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8To1252(std::string_view text) {
    std::string out;
    Utf8To1252Exactly(text, out);
    return out;
}

bool Utf8To1252Exactly(std::string_view utf8, std::string& text1252, std::size_t most) {
    text1252.clear();
    text1252.reserve(std::min(utf8.size(), most));
    bool exact = true;
    const auto emit = [&](char32_t codePoint) {
        const int byte = codePoint == Utf8Decoder::kMalformed ? -1 : ByteFor1252(codePoint);
        exact = exact && byte >= 0;
        text1252 += byte < 0 ? '?' : static_cast<char>(byte);
    };
    Utf8Decoder decoder;
    // The loop stops when a character has just ended: nothing is left open then.
    for (std::size_t at = 0; at < utf8.size() && text1252.size() < most; ++at)
        decoder.Feed(static_cast<unsigned char>(utf8[at]), emit);
    decoder.Finish(emit);
    return exact;
}

bool Utf8Validator::Feed(std::string_view piece) {
    for (const char c : piece) {
        if (!valid_)
            return false;
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80)
            sawMultiByte_ = true;
        decoder_.Feed(byte, [this](char32_t codePoint) {
            if (codePoint == Utf8Decoder::kMalformed)
                valid_ = false;
        });
    }
    return valid_;
}

bool IsValidUtf8(std::string_view text) {
    Utf8Validator v;
    v.Feed(text);
    return v.Complete();
}

namespace {

// What a terminal is shown for each 1252 byte: its UTF-8 form in the low three bytes, their
// count in the top one. A terminal is shown no control character of a day file but the line
// break and tab; a CR is looked at apart, since before a line feed it is dropped.
constexpr std::array<std::uint32_t, 256> MakeTerminalTable() {
    std::array<std::uint32_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const bool kept = byte == '\t' || byte == '\n' || IsTextCharacter1252(byte);
        const char32_t cp = kept ? CodePointOf1252(byte) : U'?';
        if (cp < 0x80) {
            table[b] = cp | 1u << 24;
        } else if (cp < 0x800) {
            table[b] = (0xC0 | (cp >> 6)) | (0x80 | (cp & 0x3F)) << 8 | 2u << 24;
        } else {
            table[b] = (0xE0 | (cp >> 12)) | (0x80 | ((cp >> 6) & 0x3F)) << 8 |
                       (0x80 | (cp & 0x3F)) << 16 | 3u << 24;
        }
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> kTerminalTable = MakeTerminalTable();

#if !defined(__SSE2__)
// Bit 7 of each byte of eight that is not printable ASCII or a line feed, and of no other.
std::uint64_t NotPlainBytes(std::uint64_t x) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHigh = kOnes * 0x80;
    const std::uint64_t low = x & ~kHigh;
    const std::uint64_t atLeastBlank = low + kOnes * (0x80 - 0x20);
    const std::uint64_t isDelete = low + kOnes;
    const std::uint64_t lineFeed = x ^ (kOnes * '\n');
    const std::uint64_t isLineFeed = ~(((lineFeed & ~kHigh) + ~kHigh) | lineFeed);
    return ~((atLeastBlank & ~isDelete & ~x) | isLineFeed) & kHigh;
}
#endif

}  // namespace

void AppendTerminalText(std::string& out, std::string_view text1252) {
    const char* const text = text1252.data();
    const std::size_t size = text1252.size();
    // Converted a block at a time into a buffer with room for the longest form of every byte,
    // written a whole table entry at a time.
    constexpr std::size_t kBlock = 4096;
    char buffer[kBlock * 3 + 8];
    for (std::size_t start = 0; start < size; start += kBlock) {
        const std::size_t stop = std::min(size, start + kBlock);
        char* to = buffer;
        std::size_t i = start;
        while (i < stop) {
            // Printable ASCII and line feeds, the bulk of any day text, go over sixteen or eight
            // at a time.
#if defined(__SSE2__)
            if (stop - i >= 16) {
                const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to), sixteen);
                // Compared as signed bytes, those above ASCII are below the blank.
                const __m128i printable =
                    _mm_and_si128(_mm_cmpgt_epi8(sixteen, _mm_set1_epi8(0x1F)),
                                  _mm_cmplt_epi8(sixteen, _mm_set1_epi8(0x7F)));
                const __m128i plain =
                    _mm_or_si128(printable, _mm_cmpeq_epi8(sixteen, _mm_set1_epi8('\n')));
                const unsigned notPlain =
                    ~static_cast<unsigned>(_mm_movemask_epi8(plain)) & 0xFFFFu;
                if (notPlain == 0) {
                    to += 16;
                    i += 16;
                    continue;
                }
                const auto plainCount = static_cast<std::size_t>(__builtin_ctz(notPlain));
                to += plainCount;
                i += plainCount;
            }
#else
            if (stop - i >= 8) {
                std::uint64_t eight;
                std::memcpy(&eight, text + i, 8);
                const std::uint64_t notPlain = NotPlainBytes(eight);
                std::memcpy(to, &eight, 8);
                if (notPlain == 0) {
                    to += 8;
                    i += 8;
                    continue;
                }
                const auto plain = static_cast<std::size_t>(__builtin_ctzll(notPlain) / 8);
                to += plain;
                i += plain;
            }
#endif
            const auto byte = static_cast<unsigned char>(text[i++]);
            if (byte == '\r' && i < size && text[i] == '\n')
                continue;
            const std::uint32_t entry = kTerminalTable[byte];
            std::memcpy(to, &entry, 4);
            to += entry >> 24;
        }
        out.append(buffer, static_cast<std::size_t>(to - buffer));
    }
}

std::string TerminalText(std::string_view text1252) {
    std::string out;
    out.reserve(text1252.size() + text1252.size() / 8);
    AppendTerminalText(out, text1252);
    return out;
}

}  // namespace charset
