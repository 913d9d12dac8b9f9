// Settings-file content of any bytes, read and edited: no crash, and an edit gives back what it
// wrote while every other entry reads as before. The text read from a file's bytes (UTF-16
// decoded, a file over the size limit cut to its whole lines) never crashes either.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "system/profile.h"

namespace {

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

bool SameName(std::string_view a, std::string_view b) {
    a = TrimBlanks(a);
    b = TrimBlanks(b);
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(16);
    const std::string key = input.ConsumeRandomLengthString(16);
    const std::string value = input.ConsumeRandomLengthString(32);
    const std::string otherSection = input.ConsumeRandomLengthString(16);
    const std::string otherKey = input.ConsumeRandomLengthString(16);
    const bool cut = input.ConsumeBool();
    const std::string content = input.ConsumeRemainingBytesAsString();

    const bool utf16 = content.starts_with("\xFF\xFE") || content.starts_with("\xFE\xFF");
    const auto text = platform::ProfileText(content, cut);
    if (!utf16 && !text)
        std::abort();
    if (text && cut && !text->empty() && text->back() != '\n')
        std::abort();
    if (text && !utf16 && !cut && *text != content)
        std::abort();
    if (text)
        (void)platform::FindProfileValue(*text, otherSection, otherKey);

    const auto before = platform::FindProfileValue(content, otherSection, otherKey);
    if (before && before->find('\0') != std::string::npos)
        std::abort();

    const auto edited = platform::SetProfileValue(content, section, key, value);
    if (!edited)
        return 0;
    if (platform::FindProfileValue(*edited, section, key) != value)
        std::abort();
    if (!(SameName(section, otherSection) && SameName(key, otherKey)) &&
        platform::FindProfileValue(*edited, otherSection, otherKey) != before) {
        std::abort();
    }
    // Setting the same value again changes nothing.
    if (platform::SetProfileValue(*edited, section, key, value) != edited)
        std::abort();
    return 0;
}
