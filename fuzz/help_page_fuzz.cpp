// A help document of any bytes made into the page the viewer is given: no crash, the page stays
// within the viewer's limits, counted here again the way the viewer reads a page (its tag names,
// its attribute values, its words, its table columns, its tables, rows and cells, its UTF-8).
// And the real viewer lays it out and draws it (on the display run-all.sh starts) within the
// run's time limit for one input, which is the watchdog: a page it takes longer on is a hang.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "charset/charset.h"
#include "fuzz/fuzz_file.h"
#include "platform/help_layout.h"
#include "system/help_document.h"

namespace {

bool Blank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The value of the first attribute of that name (lower case), as the viewer reads attributes:
// a name up to a blank, '=' or '>', then a value of quoted and bare pieces up to a blank.
std::optional<std::string> ViewerAttribute(std::string_view attributes, std::string_view name) {
    std::size_t at = 0;
    while (at < attributes.size()) {
        while (at < attributes.size() && Blank(attributes[at])) ++at;
        if (at >= attributes.size())
            break;
        const std::size_t start = at;
        while (at < attributes.size() && !Blank(attributes[at]) && attributes[at] != '=') ++at;
        const std::string found = Lower(attributes.substr(start, at - start));
        std::string value;
        if (at < attributes.size() && attributes[at] == '=') {
            ++at;
            while (at < attributes.size() && !Blank(attributes[at])) {
                const char c = attributes[at++];
                if (c == '"' || c == '\'') {
                    while (at < attributes.size() && attributes[at] != c) value += attributes[at++];
                    if (at < attributes.size())
                        ++at;
                } else {
                    value += c;
                }
            }
        }
        if (found == name)
            return value;
    }
    return std::nullopt;
}

void Check(bool holds) {
    if (!holds)
        std::abort();
}

void CheckPage(const std::string& page) {
    Check(page.size() <= platform::kMaxHelpPageBytes);
    Check(page.find('\0') == std::string::npos);
    Check(charset::IsValidUtf8(page));
    std::size_t elements = 0, run = 0, bodies = 0;
    int columns = 0, depth = 0;
    bool pre = false;
    std::size_t at = 0;
    while (at < page.size()) {
        const std::size_t open = std::min(page.find('<', at), page.size());
        // Text: words (in preformatted text, everything up to a line break, a tab counting
        // eight), and "&#" only with its ';' (the next in the page) before the next tag.
        for (std::size_t i = at; i < open; ++i) {
            const char c = page[i];
            if (pre ? c == '\n' : Blank(c))
                run = 0;
            else
                run += pre && c == '\t' ? 8 : 1;
            Check(run <= platform::kMaxHelpWordBytes);
            if (c == '&' && i + 1 < open && page[i + 1] == '#') {
                const std::size_t semicolon = page.find(';', i);
                Check(semicolon == std::string::npos || semicolon < open);
            }
        }
        if (open == page.size())
            break;
        run = 0;
        const std::size_t close = page.find('>', open);
        const std::size_t end = close == std::string::npos ? page.size() : close;
        const std::string_view body = std::string_view(page).substr(open + 1, end - open - 1);
        Check(body.find('<') == std::string_view::npos);
        std::size_t nameEnd = 0;
        while (nameEnd < body.size() && !Blank(body[nameEnd])) ++nameEnd;
        const std::string name = Lower(body.substr(0, nameEnd));
        const std::string_view attributes = body.substr(nameEnd);
        Check(++elements <= platform::kMaxHelpElements);
        if (name == "table") {
            Check(++depth <= platform::kMaxHelpTableDepth);
            columns = 0;
        } else if (name == "/table") {
            Check(--depth >= 0);
        } else if (name == "tr" || name == "/tr") {
            Check(depth > 0);
            columns = 0;
        } else if (name == "/td" || name == "/th") {
            Check(depth > 0);
        } else if (name == "body") {
            Check(++bodies == 1);
        } else if (name == "td" || name == "th") {
            Check(depth > 0);
            const std::optional<std::string> span = ViewerAttribute(attributes, "colspan");
            const int count = span ? std::atoi(span->c_str()) : 1;
            Check(count >= 1);
            columns += count;
            Check(columns <= platform::kMaxHelpColumns);
        } else if (name == "pre") {
            pre = true;
        } else if (name == "/pre") {
            pre = false;
        } else if (name == "font") {
            if (const std::optional<std::string> size = ViewerAttribute(attributes, "size"))
                Check(size->size() == 1 && (*size)[0] >= '1' && (*size)[0] <= '7');
        } else if (name == "img") {
            const std::optional<std::string> source = ViewerAttribute(attributes, "src");
            Check(source && source->starts_with('/') && platform::IsSafeHelpImage(*source));
        }
        if (name == "table" || name == "td" || name == "th") {
            if (const std::optional<std::string> width = ViewerAttribute(attributes, "width"))
                Check(width->find('%') == std::string::npos);
        }
        at = close == std::string::npos ? page.size() : close + 1;
    }
    // Every table ends.
    Check(depth == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = [] {
        const std::string& dir = fuzz::WorkDirectory();
        fuzz::WriteFile(dir + "/a.png",
                        std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x08\0\0\0\x08"
                                    "\x08\x02\0\0\0",
                                    29));
        fuzz::WriteFile(dir + "/b.jpg", std::string("\xFF\xD8\xFF\xC0\x00\x0B\x08\x00\x10\x00\x10"
                                                    "\x01\x01\x11\x00",
                                                    15));
        return dir;
    }();
    const std::string_view document(reinterpret_cast<const char*>(data), size);
    const std::string page = platform::SafeHelpPage(document, folder);
    CheckPage(page);
    platform::LayOutHelpPage(page);
    return 0;
}
