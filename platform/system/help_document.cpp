#include "platform/system/help_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <vector>

#include "files/descriptor.h"

namespace platform {
namespace {

// Up to limit + 1 bytes of a sane file, opened so that nothing can make the read wait: without
// blocking, and checked again once open.
std::optional<std::string> ReadSane(const std::string& path, std::size_t limit, std::size_t want) {
    const files::Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (file.get() < 0 || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::size_t>(info.st_size) > limit) {
        return std::nullopt;
    }
    std::string text;
    text.resize(std::min(want, limit + 1));
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = read(file.get(), text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    // A file that grew past the limit since it was looked at is no more sane than a big one.
    if (got > limit)
        return std::nullopt;
    text.resize(got);
    return text;
}

unsigned Byte(const std::string& data, std::size_t at) {
    return static_cast<unsigned char>(data[at]);
}

bool SaneSides(unsigned width, unsigned height) {
    const auto limit = static_cast<unsigned>(kMaxHelpImageSide);
    return width > 0 && height > 0 && width <= limit && height <= limit;
}

bool SafePng(const std::string& head) {
    static constexpr char kSignature[] = "\x89PNG\r\n\x1A\n";
    if (head.size() < 24 || head.compare(0, 8, kSignature, 8) != 0 ||
        head.compare(12, 4, "IHDR") != 0) {
        return false;
    }
    const auto big = [&](std::size_t at) {
        return Byte(head, at) << 24 | Byte(head, at + 1) << 16 | Byte(head, at + 2) << 8 |
               Byte(head, at + 3);
    };
    return SaneSides(big(16), big(20));
}

// The frame header (SOF) gives the picture's size; the markers before it are skipped by their
// lengths.
bool SafeJpeg(const std::string& head) {
    if (head.size() < 4 || Byte(head, 0) != 0xFF || Byte(head, 1) != 0xD8)
        return false;
    std::size_t at = 2;
    while (at + 4 <= head.size()) {
        if (Byte(head, at) != 0xFF)
            return false;
        const unsigned marker = Byte(head, at + 1);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const std::size_t length = Byte(head, at + 2) << 8 | Byte(head, at + 3);
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > head.size())
                return false;
            const unsigned height = Byte(head, at + 5) << 8 | Byte(head, at + 6);
            const unsigned width = Byte(head, at + 7) << 8 | Byte(head, at + 8);
            return SaneSides(width, height);
        }
        if (length < 2)
            return false;
        at += 2 + length;
    }
    return false;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

struct Attribute {
    std::string name;  // in lower case
    std::string value;
};

// The attributes of a tag's inside (after its name, up to its '>'), as the viewer reads them:
// a name, and after '=' a value in double or single quotes or up to the next blank.
std::vector<Attribute> Attributes(std::string_view inside) {
    std::vector<Attribute> attributes;
    std::size_t at = 0;
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (at < inside.size()) {
        while (at < inside.size() && (blank(inside[at]) || inside[at] == '/')) ++at;
        const std::size_t nameStart = at;
        while (at < inside.size() && !blank(inside[at]) && inside[at] != '=') ++at;
        Attribute attribute{Lower(inside.substr(nameStart, at - nameStart)), {}};
        while (at < inside.size() && blank(inside[at])) ++at;
        if (at < inside.size() && inside[at] == '=') {
            ++at;
            while (at < inside.size() && blank(inside[at])) ++at;
            if (at < inside.size() && (inside[at] == '"' || inside[at] == '\'')) {
                const char quote = inside[at++];
                const std::size_t end = inside.find(quote, at);
                const std::size_t stop = end == std::string_view::npos ? inside.size() : end;
                attribute.value = inside.substr(at, stop - at);
                at = stop == inside.size() ? stop : stop + 1;
            } else {
                const std::size_t valueStart = at;
                while (at < inside.size() && !blank(inside[at])) ++at;
                attribute.value = inside.substr(valueStart, at - valueStart);
            }
        }
        if (!attribute.name.empty())
            attributes.push_back(std::move(attribute));
    }
    return attributes;
}

const Attribute* Find(const std::vector<Attribute>& attributes, std::string_view name) {
    for (const Attribute& attribute : attributes)
        if (attribute.name == name)
            return &attribute;
    return nullptr;
}

// A value that can stand in double quotes in a tag the viewer reads back the same.
bool Quotable(std::string_view value) {
    return value.find_first_of("\"<>\n\r") == std::string_view::npos && value.size() < 900;
}

bool IsSize(std::string_view value) {
    if (value.empty() || value.size() > 4)
        return false;
    int number = 0;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
    }
    return number <= kMaxHelpImageSide;
}

bool LeavesTheComputer(std::string_view uri) {
    const std::size_t colon = uri.find(':');
    if (colon == std::string_view::npos || colon < 2)
        return false;  // a path (a drive letter aside, which has no meaning here)
    return !StartsWithNoCase(uri, "file:");
}

std::string WithoutFileScheme(std::string_view uri) {
    if (StartsWithNoCase(uri, "file://"))
        uri.remove_prefix(7);
    else if (StartsWithNoCase(uri, "file:"))
        uri.remove_prefix(5);
    return std::string(uri);
}

std::string InFolder(const std::string& folder, const std::string& path) {
    if (path.empty() || path.front() == '/' || folder.empty())
        return path;
    return folder.back() == '/' ? folder + path : folder + "/" + path;
}

std::string SafeImage(std::string_view inside, const std::string& folder,
                      std::vector<std::string>* pictures) {
    const std::vector<Attribute> attributes = Attributes(inside);
    const Attribute* source = Find(attributes, "src");
    const Attribute* alt = Find(attributes, "alt");
    const std::string path = source != nullptr && !LeavesTheComputer(source->value)
                                 ? InFolder(folder, WithoutFileScheme(source->value))
                                 : std::string();
    if (!path.starts_with('/') || !Quotable(path) || !IsSafeHelpImage(path))
        return alt != nullptr ? EscapeHtml(alt->value) : std::string();
    if (pictures != nullptr)
        pictures->push_back(path);
    std::string tag = "<img src=\"" + path + "\"";
    for (const char* size : {"width", "height", "border"}) {
        const Attribute* given = Find(attributes, size);
        if (given != nullptr && IsSize(given->value))
            tag += std::string(" ") + size + "=\"" + given->value + "\"";
    }
    const Attribute* align = Find(attributes, "align");
    if (align != nullptr && !align->value.empty() && align->value.size() < 16 &&
        Quotable(align->value))
        tag += " align=\"" + align->value + "\"";
    if (alt != nullptr && Quotable(alt->value))
        tag += " alt=\"" + alt->value + "\"";
    return tag + ">";
}

// A link to another file, named by "file:" and its absolute path; a link within the page, or
// off the computer, as it stands.
std::string SafeLink(std::string_view tag, std::string_view inside, const std::string& folder) {
    const std::vector<Attribute> attributes = Attributes(inside);
    const Attribute* target = Find(attributes, "href");
    if (target == nullptr || target->value.empty() || target->value.front() == '#' ||
        LeavesTheComputer(target->value)) {
        return std::string(tag);
    }
    const std::string path = InFolder(folder, WithoutFileScheme(target->value));
    std::string rebuilt = "<a";
    if (path.starts_with('/') && Quotable(path))
        rebuilt += " href=\"file:" + path + "\"";
    const Attribute* name = Find(attributes, "name");
    if (name != nullptr && Quotable(name->value))
        rebuilt += " name=\"" + name->value + "\"";
    return rebuilt + ">";
}

}  // namespace

std::string EscapeHtml(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

bool IsSaneFile(const std::string& path, std::size_t limit) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           static_cast<std::size_t>(info.st_size) <= limit;
}

std::optional<std::string> ReadHelpDocument(const std::string& path) {
    if (!IsSaneFile(path, kMaxHelpDocumentBytes))
        return std::nullopt;
    return ReadSane(path, kMaxHelpDocumentBytes, kMaxHelpDocumentBytes + 1);
}

bool IsSafeHelpImage(const std::string& path) {
    if (!IsSaneFile(path, kMaxHelpImageBytes))
        return false;
    const std::optional<std::string> head = ReadSane(path, kMaxHelpImageBytes, 64 << 10);
    return head.has_value() && (SafePng(*head) || SafeJpeg(*head));
}

std::string SafeHelpPage(std::string_view html, const std::string& folder,
                         std::vector<std::string>* pictures) {
    std::string page;
    page.reserve(html.size());
    std::size_t at = 0;
    while (at < html.size()) {
        const std::size_t open = html.find('<', at);
        if (open == std::string_view::npos) {
            page.append(html.substr(at));
            break;
        }
        page.append(html.substr(at, open - at));
        // The viewer ends a tag at its first '>', quotes or not.
        const std::size_t close = html.find('>', open);
        const std::size_t end = close == std::string_view::npos ? html.size() : close + 1;
        const std::string_view tag = html.substr(open, end - open);
        const std::string_view body =
            tag.substr(1, tag.size() - (close == std::string_view::npos ? 1 : 2));
        const auto named = [&](std::string_view name) {
            return StartsWithNoCase(body, name) &&
                   (body.size() == name.size() ||
                    !std::isalnum(static_cast<unsigned char>(body[name.size()])));
        };
        if (named("img"))
            page += SafeImage(body.substr(3), folder, pictures);
        else if (named("a"))
            page += SafeLink(tag, body.substr(1), folder);
        else
            page.append(tag);
        at = end;
    }
    return page;
}

std::optional<std::string> LinkedFile(std::string_view uri) {
    if (uri.empty() || uri.front() == '#' || LeavesTheComputer(uri))
        return std::nullopt;
    std::string path = WithoutFileScheme(uri);
    const std::size_t anchor = path.find('#');
    if (anchor != std::string::npos)
        path.resize(anchor);
    if (path.empty())
        return std::nullopt;
    return path;
}

}  // namespace platform
