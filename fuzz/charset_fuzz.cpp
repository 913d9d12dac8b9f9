// The Windows-1252 and UTF-8 conversions and the piecewise validator.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "charset/charset.h"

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

    // The validator gives the same answer whatever the pieces.
    const bool valid = charset::IsValidUtf8(text);
    charset::Utf8Validator pieces;
    std::size_t at = 0;
    for (std::size_t step = 1; at < text.size(); step = step % 7 + 1) {
        pieces.Feed(text.substr(at, step));
        at += step;
    }
    if (pieces.Complete() != valid)
        std::abort();
    return 0;
}
