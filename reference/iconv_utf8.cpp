/*
 * Decodes bytes into code points with iconv, one routine serving both UTF-8 text and single
 * Windows-1252 bytes. Each call opens its own converter, passes the whole input in one go and
 * reassembles the UTF-32LE output, so no state is kept between calls. Malformed input is reported
 * in the result, while an unknown encoding or another iconv error throws.
 */
#include "reference/iconv_utf8.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace charset::iconv_reference {

namespace {

Decoded Decode(const char* encoding, std::string_view text) {
    const iconv_t converter = iconv_open("UTF-32LE", encoding);
    if (converter ==
        reinterpret_cast<iconv_t>(-1))  // NOLINT(performance-no-int-to-ptr): iconv_open's failure
        throw std::runtime_error(std::string("iconv cannot convert ") + encoding);
    Decoded result;
    std::string input(text);
    char* in = input.data();
    std::size_t inLeft = input.size();
    // Every code point uses at least one input byte and fills four output bytes, so the buffer
    // cannot run out: 3 bytes of input get 16.
    std::string output(4 * input.size() + 4, '\0');
    char* out = output.data();
    std::size_t outLeft = output.size();
    const std::size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
    // Saved before iconv_close, which may change errno.
    const int error = errno;
    iconv_close(converter);
    if (done == static_cast<std::size_t>(-1) && error != EILSEQ && error != EINVAL)
        throw std::runtime_error("iconv failed");
    result.valid = done != static_cast<std::size_t>(-1);
    // iconv stops at the start of the bad sequence: for 'a' followed by a lone 0xC3, validBytes is
    // 1 and one code point is kept.
    result.validBytes = input.size() - inLeft;
    const std::size_t produced = output.size() - outLeft;
    for (std::size_t i = 0; i + 4 <= produced; i += 4) {
        std::uint32_t codePoint = 0;
        // Little-endian, so the highest byte is taken first: 41 00 00 00 becomes 0x41.
        for (int b = 3; b >= 0; --b)
            codePoint = (codePoint << 8) | static_cast<unsigned char>(output[i + b]);
        result.codePoints += static_cast<char32_t>(codePoint);
    }
    return result;
}

}  // namespace

Decoded DecodeUtf8(std::string_view text) {
    return Decode("UTF-8", text);
}

// Byte 0x80, for example, gives 0x20AC, the euro sign.
long CodePointOf1252(unsigned char byte) {
    const char text = static_cast<char>(byte);
    const Decoded decoded = Decode("CP1252", std::string_view(&text, 1));
    return decoded.valid && decoded.codePoints.size() == 1
               ? static_cast<long>(decoded.codePoints[0])
               : -1;
}

}  // namespace charset::iconv_reference
