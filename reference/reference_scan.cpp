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
    std::string text(content.substr(0, content.find('\x1A')));
    const bool nonAscii = std::any_of(text.begin(), text.end(),
                                      [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    // Whether the text is UTF-8 is iconv's decision, not the scanner's validator's, so that a
    // fault in the one shows as a difference from the other.
    const charset::iconv_reference::Decoded decoded =
        nonAscii ? charset::iconv_reference::DecodeUtf8(text) : charset::iconv_reference::Decoded{};
    if (decoded.valid) {
        result.readAsUtf8 = true;
        std::u32string_view characters = decoded.codePoints;
        if (characters.starts_with(U'\uFEFF'))
            characters.remove_prefix(1);
        text.clear();
        for (const char32_t codePoint : characters) {
            const int byte = charset::ByteFor1252(codePoint);
            text += byte < 0 ? '?' : static_cast<char>(byte);
        }
    }
    std::erase(text, '\r');
    if (text.empty())
        return result;

    FILE* stream = fmemopen(text.data(), text.size(), "r");
    if (stream == nullptr)
        return result;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, stream) != nullptr) {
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
