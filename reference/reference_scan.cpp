/*
 * Selects the pieces of a day file that contain a key, in two passes over text held in memory. The
 * first pass rebuilds the content as Windows-1252, choosing the encoding line by line; the second
 * lets fgets cut that text into pieces and searches an uppercase copy of each. Keys are compared
 * as given, so their letters must already be uppercase. ScanFile only reads the file and hands its
 * bytes to ScanContent.
 */
#include "reference/reference_scan.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "charset/charset.h"
#include "reference/iconv_utf8.h"

namespace almanac::reference {

Result ScanContent(std::string_view content, std::span<const std::string_view> keys) {
    Result result;
    // The content ends at the first 0x1A byte; without one, find gives npos and substr keeps
    // everything.
    const std::string_view whole = content.substr(0, content.find('\x1A'));
    std::string text;
    // Each line in its own encoding. Whether a line is UTF-8 is iconv's decision, not the
    // scanner's validator's, so that a fault in the one shows as a difference from the other.
    for (std::size_t at = 0; at <= whole.size();) {
        std::size_t stop = whole.find('\n', at);
        const bool lineFeed = stop != std::string_view::npos;
        if (!lineFeed)
            stop = whole.size();
        const std::string_view line = whole.substr(at, stop - at);
        const bool nonAscii = std::any_of(
            line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        // A pure ASCII line keeps the default valid = false, so it is copied unchanged and not
        // counted in utf8Lines.
        const charset::iconv_reference::Decoded decoded =
            nonAscii ? charset::iconv_reference::DecodeUtf8(line)
                     : charset::iconv_reference::Decoded{};
        if (decoded.valid) {
            ++result.utf8Lines;
            std::u32string_view characters = decoded.codePoints;
            if (at == 0 && characters.starts_with(U'\uFEFF'))
                characters.remove_prefix(1);
            for (const char32_t codePoint : characters) {
                const int byte = charset::ByteFor1252(codePoint);
                // A character with no Windows-1252 byte becomes a question mark, so each code
                // point still takes one byte.
                text += byte < 0 ? '?' : static_cast<char>(byte);
            }
        } else {
            text += line;
        }
        if (!lineFeed)
            break;
        text += '\n';
        at = stop + 1;
    }
    // Removes every carriage return, not just those before a line feed, and does so before the
    // pieces are measured.
    std::erase(text, '\r');
    // fmemopen may refuse a zero size. A file holding only a byte-order mark ends here, with
    // utf8Lines at 1.
    if (text.empty())
        return result;

    FILE* stream = fmemopen(text.data(), text.size(), "r");
    if (stream == nullptr)
        return result;
    char buffer[1024];
    // fgets takes at most 1023 bytes at a time: a line of 1500 characters and its line feed comes
    // as pieces of 1023 and 478 bytes. A key that straddles the cut is not found.
    while (std::fgets(buffer, sizeof buffer, stream) != nullptr) {
        // The length counts the line feed that the text then loses: "abc" with its line feed gives
        // 4. strlen stops at a zero byte, so the rest of such a piece is ignored.
        const std::size_t length = std::strlen(buffer);
        std::string line(buffer, length);
        if (line.ends_with('\n'))
            line.pop_back();
        const std::string upper = charset::Upper1252Copy(line);
        const bool selected = std::any_of(keys.begin(), keys.end(), [&](std::string_view key) {
            return upper.find(key) != std::string::npos;
        });
        if (selected)
            result.selected.push_back({line, static_cast<int>(length)});
    }
    std::fclose(stream);
    return result;
}

Result ScanFile(const std::string& fileName, std::span<const std::string_view> keys) {
    struct stat status;
    std::ifstream in(fileName, std::ios::binary);
    // The file type is checked as well as the stream, since opening a directory for reading can
    // succeed. An empty regular file is not missing; it just selects nothing.
    if (::stat(fileName.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || !in) {
        Result missing;
        missing.missing = true;
        return missing;
    }
    const std::string content((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    return ScanContent(content, keys);
}

}  // namespace almanac::reference
