// Windows-1252, the character set of the day files and of every text the program handles,
// and its conversion to and from UTF-8, which the toolkit and terminals use. The code page's
// table and the UTF-8 decoder live here once; every reader of UTF-8 in the program uses them.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace charset {

// The code points of the bytes 0x80–0x9F; the rest of the code page is Latin-1. The five bytes
// that 1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of the
// same value, so that every byte survives a round trip.
inline constexpr std::array<char32_t, 32> kHighCodePoints = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The Unicode code point of one 1252 byte.
constexpr char32_t CodePointOf1252(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighCodePoints[byte - 0x80];
    return byte;
}

// The 1252 byte for a code point, or -1 when the code page has no such character.
constexpr int ByteFor1252(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<int>(codePoint);
    for (std::size_t i = 0; i < kHighCodePoints.size(); ++i) {
        if (kHighCodePoints[i] == codePoint)
            return static_cast<int>(0x80 + i);
    }
    return -1;
}

// True for the bytes that are text characters: not a C0 control, not DEL and not one of the
// five undefined bytes, which stand for C1 controls.
constexpr bool IsTextCharacter1252(unsigned char byte) {
    return byte >= 0x20 && byte != 0x7F && byte != 0x81 && byte != 0x8D && byte != 0x8F &&
           byte != 0x90 && byte != 0x9D;
}

namespace detail {
constexpr std::array<unsigned char, 256> MakeUpperTable() {
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
    for (int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<unsigned char>(c - 'a' + 'A');
    table[0x9A] = 0x8A;  // š → Š
    table[0x9C] = 0x8C;  // œ → Œ
    table[0x9E] = 0x8E;  // ž → Ž
    table[0xFF] = 0x9F;  // ÿ → Ÿ
    for (int c = 0xE0; c <= 0xFE; ++c) {
        if (c != 0xF7)  // ÷ is no letter
            table[c] = static_cast<unsigned char>(c - 0x20);
    }
    return table;
}
}  // namespace detail

// Every lower-case letter of Windows-1252 mapped to its capital; all other bytes map to
// themselves (ß and µ have no capital in the code page and stay as they are).
inline constexpr std::array<unsigned char, 256> kUpper1252 = detail::MakeUpperTable();

constexpr char Upper1252(char c) {
    return static_cast<char>(kUpper1252[static_cast<unsigned char>(c)]);
}

// Upper-cases a NUL-terminated or sized 1252 text in place.
void Upper1252InPlace(char* text);
void Upper1252InPlace(char* text, std::size_t length);
std::string Upper1252Copy(std::string_view text);

// Utf8Decoder decodes UTF-8 fed one byte at a time, so a text may come in pieces of any size.
// It takes exactly the forms of RFC 3629: no overlong form, no surrogate (U+D800–U+DFFF) and
// nothing above U+10FFFF. Each byte of a sequence that goes wrong is reported as one malformed
// byte, and a byte that breaks an open sequence is then looked at afresh, as the start of what
// follows. Emit is called with each character's code point, or with kMalformed.
class Utf8Decoder {
  public:
    static constexpr char32_t kMalformed = 0xFFFFFFFF;

    template <typename Emit>
    constexpr void Feed(unsigned char byte, Emit&& emit) {
        if (pending_ > 0) {
            if (byte >= low_ && byte <= high_) {
                codePoint_ = (codePoint_ << 6) | (byte & 0x3Fu);
                low_ = 0x80;
                high_ = 0xBF;
                ++taken_;
                if (--pending_ == 0)
                    emit(codePoint_);
                return;
            }
            Abandon(emit);
        }
        if (byte < 0x80) {
            emit(char32_t{byte});
            return;
        }
        taken_ = 1;
        // The second byte's range excludes what the lead alone cannot: overlong forms after E0
        // and F0, surrogates after ED, values above U+10FFFF after F4. C0, C1 and F5–FF never
        // begin a sequence.
        if (byte >= 0xC2 && byte <= 0xDF) {
            pending_ = 1;
            codePoint_ = byte & 0x1Fu;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            pending_ = 2;
            codePoint_ = byte & 0x0Fu;
            low_ = byte == 0xE0 ? 0xA0 : 0x80;
            high_ = byte == 0xED ? 0x9F : 0xBF;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            pending_ = 3;
            codePoint_ = byte & 0x07u;
            low_ = byte == 0xF0 ? 0x90 : 0x80;
            high_ = byte == 0xF4 ? 0x8F : 0xBF;
        } else {
            emit(kMalformed);
        }
    }

    template <typename Emit>
    constexpr void Feed(std::string_view piece, Emit&& emit) {
        for (const char c : piece) Feed(static_cast<unsigned char>(c), emit);
    }

    // Ends the text: each byte of a sequence left open is malformed.
    template <typename Emit>
    constexpr void Finish(Emit&& emit) {
        if (pending_ > 0)
            Abandon(emit);
    }

    // True while a multi-byte sequence has begun and is not complete.
    constexpr bool Open() const { return pending_ > 0; }

  private:
    template <typename Emit>
    constexpr void Abandon(Emit& emit) {
        for (int k = 0; k < taken_; ++k) emit(kMalformed);
        pending_ = 0;
        low_ = 0x80;
        high_ = 0xBF;
    }

    int pending_ = 0;  // continuation bytes still expected
    int taken_ = 0;    // bytes of the open sequence so far
    char32_t codePoint_ = 0;
    unsigned char low_ = 0x80;  // allowed range of the next continuation byte
    unsigned char high_ = 0xBF;
};

// Appends the UTF-8 form of a code point below U+110000.
void AppendUtf8(std::string& out, char32_t cp);

std::string Utf8From1252(std::string_view text);

// Converts UTF-8 to 1252. A character that 1252 lacks becomes '?', and so does every byte of
// a malformed sequence.
std::string Utf8To1252(std::string_view text);

// Converts UTF-8 to 1252 as Utf8To1252 does, at most the first `most` characters of it; false
// when those hold a character that 1252 lacks or a malformed sequence.
bool Utf8To1252Exactly(std::string_view utf8, std::string& text1252,
                       std::size_t most = std::string::npos);

// Utf8Validator tells whether a text is valid UTF-8, fed in pieces of any size.
class Utf8Validator {
  public:
    // Feeds the next piece; returns false once the text seen so far cannot be valid UTF-8.
    bool Feed(std::string_view piece);
    // True when everything fed is valid and no sequence is left open.
    bool Complete() const { return valid_ && !decoder_.Open(); }
    bool Valid() const { return valid_; }
    // True when a multi-byte sequence has been seen.
    bool SawMultiByte() const { return sawMultiByte_; }

  private:
    Utf8Decoder decoder_;
    bool valid_ = true;
    bool sawMultiByte_ = false;
};

bool IsValidUtf8(std::string_view text);

// The window's text made fit for a terminal: line feeds for CR LF, UTF-8, and '?' for any
// control character other than tab and line feed, so that no byte of a day file can drive the
// terminal.
std::string TerminalText(std::string_view text1252);
// The same, appended to out.
void AppendTerminalText(std::string& out, std::string_view text1252);

}  // namespace charset
