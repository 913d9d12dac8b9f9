// The Windows-1252 and UTF-8 conversions, the piecewise validator, and the decoder against the
// C library's iconv, an independent decoder.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "charset/charset.h"
#include "reference/iconv_utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // Every 1252 text survives the way to UTF-8 and back.
    const std::string utf8 = charset::Utf8From1252(text);
    if (!charset::IsValidUtf8(utf8) || charset::Utf8To1252(utf8) != text)
        std::abort();

    // Converting UTF-8 never lengthens a text, and upper-casing keeps its length.
    const std::string converted = charset::Utf8To1252(text);
    if (converted.size() > text.size())
        std::abort();
    if (charset::Upper1252Copy(text).size() != text.size())
        std::abort();

    // The decoder, fed in pieces of changing sizes, gives what iconv gives: the same characters
    // up to the first malformed byte, where iconv stops, and a valid text exactly when iconv
    // takes all of it.
    std::u32string decoded;
    const auto emit = [&decoded](char32_t codePoint) { decoded += codePoint; };
    charset::Utf8Decoder decoder;
    charset::Utf8Validator pieces;
    std::size_t at = 0;
    for (std::size_t step = 1; at < text.size(); step = step % 7 + 1) {
        decoder.Feed(text.substr(at, step), emit);
        pieces.Feed(text.substr(at, step));
        at += step;
    }
    decoder.Finish(emit);
    const std::size_t firstMalformed = decoded.find(charset::Utf8Decoder::kMalformed);
    const auto byIconv = charset::iconv_reference::DecodeUtf8(text);
    if (byIconv.valid != (firstMalformed == std::u32string::npos))
        std::abort();
    if (decoded.substr(0, firstMalformed) != byIconv.codePoints)
        std::abort();
    if (charset::IsValidUtf8(text) != byIconv.valid || pieces.Complete() != byIconv.valid)
        std::abort();

    // A valid text converts character by character through the code page.
    if (byIconv.valid) {
        std::string expected;
        for (const char32_t codePoint : byIconv.codePoints) {
            const int byte = charset::ByteFor1252(codePoint);
            expected += byte < 0 ? '?' : static_cast<char>(byte);
        }
        if (converted != expected)
            std::abort();
    }
    return 0;
}
