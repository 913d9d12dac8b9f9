// UTF-8 decoded by the C library's iconv, written apart from the program's own decoder so that
// tests and fuzz targets can hold the one against the other.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace charset::iconv_reference {

struct Decoded {
    std::u32string codePoints;   // the characters before the first malformed byte
    bool valid = false;          // the whole text is UTF-8
    std::size_t validBytes = 0;  // bytes before the first malformed or unfinished sequence
};

Decoded DecodeUtf8(std::string_view text);

// The code point of one Windows-1252 byte by iconv's table, or -1 for a byte it leaves undefined.
long CodePointOf1252(unsigned char byte);

}  // namespace charset::iconv_reference
