#include "charset/charset.h"

#include <algorithm>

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

std::string TerminalText(std::string_view text1252) {
    std::string out;
    out.reserve(text1252.size() + text1252.size() / 8);
    const std::size_t size = text1252.size();
    for (std::size_t i = 0; i < size;) {
        // Printable ASCII, the bulk of any day text, goes over in runs.
        std::size_t run = i;
        while (run < size &&
               ((text1252[run] >= 0x20 && text1252[run] < 0x7F) || text1252[run] == '\n'))
            ++run;
        out.append(text1252, i, run - i);
        if (run == size)
            break;
        i = run;
        const char c = text1252[i++];
        if (c == '\r' && i < size && text1252[i] == '\n')
            continue;
        // A terminal is shown no control character of a day file but the line break and tab.
        const bool kept = c == '\t' || IsTextCharacter1252(static_cast<unsigned char>(c));
        AppendUtf8(out, kept ? CodePointOf1252(static_cast<unsigned char>(c)) : U'?');
    }
    return out;
}

}  // namespace charset
