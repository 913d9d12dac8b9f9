#include "system/help_document.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "charset/ascii.h"
#include "charset/charset.h"
#include "files/read.h"

namespace platform {
namespace {

unsigned Byte(const std::string& data, std::size_t at) {
    return static_cast<unsigned char>(data[at]);
}

using Sides = std::optional<std::pair<unsigned, unsigned>>;

Sides SaneSides(unsigned width, unsigned height) {
    const auto limit = static_cast<unsigned>(kMaxHelpImageSide);
    if (width > 0 && height > 0 && width <= limit && height <= limit)
        return std::pair{width, height};
    return std::nullopt;
}

Sides SafePng(const std::string& head) {
    static constexpr char kSignature[] = "\x89PNG\r\n\x1A\n";
    if (head.size() < 24 || head.compare(0, 8, kSignature, 8) != 0 ||
        head.compare(12, 4, "IHDR") != 0) {
        return std::nullopt;
    }
    const auto big = [&](std::size_t at) {
        return Byte(head, at) << 24 | Byte(head, at + 1) << 16 | Byte(head, at + 2) << 8 |
               Byte(head, at + 3);
    };
    return SaneSides(big(16), big(20));
}

// The frame header (SOF) gives the picture's size; the markers before it are skipped by their
// lengths.
Sides SafeJpeg(const std::string& head) {
    if (head.size() < 4 || Byte(head, 0) != 0xFF || Byte(head, 1) != 0xD8)
        return std::nullopt;
    std::size_t at = 2;
    while (at + 4 <= head.size()) {
        if (Byte(head, at) != 0xFF)
            return std::nullopt;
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
                return std::nullopt;
            const unsigned height = Byte(head, at + 5) << 8 | Byte(head, at + 6);
            const unsigned width = Byte(head, at + 7) << 8 | Byte(head, at + 8);
            return SaneSides(width, height);
        }
        if (length < 2)
            return std::nullopt;
        at += 2 + length;
    }
    return std::nullopt;
}

// The sides of a picture that may be shown (IsSafeHelpImage), by its header.
Sides SafeImageSides(const std::string& path) {
    if (!IsSaneFile(path, kMaxHelpImageBytes))
        return std::nullopt;
    const std::optional<files::FileStart> head = files::ReadRegularFile(path, 64 << 10);
    if (!head)
        return std::nullopt;
    const Sides png = SafePng(head->bytes);
    return png ? png : SafeJpeg(head->bytes);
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
        Attribute attribute{charset::AsciiLowerCopy(inside.substr(nameStart, at - nameStart)), {}};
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
    return !charset::StartsIgnoringAsciiCase(uri, "file:");
}

std::string WithoutFileScheme(std::string_view uri) {
    if (charset::StartsIgnoringAsciiCase(uri, "file://"))
        uri.remove_prefix(7);
    else if (charset::StartsIgnoringAsciiCase(uri, "file:"))
        uri.remove_prefix(5);
    return std::string(uri);
}

std::string InFolder(const std::string& folder, const std::string& path) {
    if (path.empty() || path.front() == '/' || folder.empty())
        return path;
    return folder.back() == '/' ? folder + path : folder + "/" + path;
}

// A picture the page may show, as a tag, or its alt text. pixels counts what the viewer holds of
// the page's pictures (each as its file has it, and at the size the page asks for).
std::string SafeImage(std::string_view inside, const std::string& folder,
                      std::vector<std::string>* pictures, std::uint64_t& pixels) {
    const std::vector<Attribute> attributes = Attributes(inside);
    const Attribute* source = Find(attributes, "src");
    const Attribute* alt = Find(attributes, "alt");
    std::string altText = alt != nullptr ? EscapeHtml(alt->value) : std::string();
    const std::string path = source != nullptr && !LeavesTheComputer(source->value)
                                 ? InFolder(folder, WithoutFileScheme(source->value))
                                 : std::string();
    if (!path.starts_with('/') || !Quotable(path))
        return altText;
    const Sides sides = SafeImageSides(path);
    if (!sides)
        return altText;
    std::string tag = "<img src=\"" + path + "\"";
    std::uint64_t asked[2] = {0, 0};
    for (const char* size : {"width", "height", "border"}) {
        const Attribute* given = Find(attributes, size);
        if (given != nullptr && IsSize(given->value)) {
            tag += std::string(" ") + size + "=\"" + given->value + "\"";
            if (size[0] != 'b')
                asked[size[0] == 'h'] = std::stoul(given->value);
        }
    }
    const std::uint64_t cost = std::uint64_t{sides->first} * sides->second + asked[0] * asked[1];
    if (pixels + cost > kMaxHelpPicturePixels)
        return altText;
    pixels += cost;
    if (pictures != nullptr)
        pictures->push_back(path);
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

// A tag's name as the viewer reads it: up to a blank or the end.
std::string_view ViewerName(std::string_view body) {
    std::size_t end = 0;
    while (end < body.size() && std::isspace(static_cast<unsigned char>(body[end])) == 0) ++end;
    return body.substr(0, end);
}

// A number as the viewer reads one (atoi), kept within 0 and limit.
int ViewerNumber(std::string_view text, int limit) {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    long number = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        number = std::min<long>(number * 10 + (text[at] - '0'), limit);
    return negative ? 0 : static_cast<int>(number);
}

// A tag rebuilt from its name and the attributes that are kept, each in double quotes.
std::string Rebuilt(std::string_view name, const std::vector<Attribute>& attributes,
                    const std::function<std::string(const Attribute&)>& keep) {
    std::string tag = "<" + std::string(name);
    std::vector<std::string> seen;
    for (const Attribute& attribute : attributes) {
        // The viewer takes the first of two attributes with one name.
        if (std::find(seen.begin(), seen.end(), attribute.name) != seen.end())
            continue;
        seen.push_back(attribute.name);
        const std::string value = keep(attribute);
        if (!value.empty() && Quotable(value) && value.size() < 64)
            tag += " " + attribute.name + "=\"" + value + "\"";
    }
    return tag + ">";
}

// A width in pixels the viewer cannot grow without end: a share of the page ('%') would widen
// the page it is a share of, each time the viewer lays it out again.
std::string KeepPixels(const Attribute& attribute) {
    return IsSize(attribute.value) ? attribute.value : std::string();
}

// The document as valid UTF-8: a byte that starts no valid sequence is taken as Windows-1252,
// as the viewer shows such bytes. The viewer steps over a multi-byte character by the length its
// first byte promises, and one cut short at the end of the page takes it past the page's end.
std::string ValidUtf8(std::string_view html) {
    std::string valid;
    valid.reserve(html.size());
    for (std::size_t at = 0; at < html.size();) {
        const auto lead = static_cast<unsigned char>(html[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (lead < 0x80 || (lead >= 0xC2 && lead <= 0xF4 && at + length <= html.size() &&
                            charset::IsValidUtf8(html.substr(at, length)))) {
            valid.append(html.substr(at, length));
            at += length;
        } else {
            valid += charset::Utf8From1252(html.substr(at, 1));
            ++at;
        }
    }
    return valid;
}

// Whether text starts with an entity: a name or '#' and a number, then ';'.
bool EntityAt(std::string_view text) {
    constexpr std::size_t kLongestName = 10;
    const std::size_t start = text.starts_with('#') ? 1 : 0;
    std::size_t end = start;
    while (end < text.size() && end - start <= kLongestName &&
           std::isalnum(static_cast<unsigned char>(text[end])) != 0) {
        ++end;
    }
    return end > start && end - start <= kLongestName && end < text.size() && text[end] == ';';
}

// A table the page has open, as the page is written: whether a row is open in it, and which
// cell ("td" or "th"; empty for none).
struct OpenTable {
    bool row = false;
    std::string cell;
};

// The structure the viewer is given: tables that each end, rows and cells only inside them, one
// body, preformatted text that ends.
struct Structure {
    std::vector<OpenTable> tables;
    bool body = false;
    // In preformatted text, which the page does not end in: the viewer reads past the end of a
    // page whose preformatted text ends in a blank or a line break.
    bool pre = false;

    // The tags that close everything open, innermost first.
    std::string Closing() const {
        std::string tags;
        for (const OpenTable& table : tables) {
            std::string closing = table.cell.empty() ? "" : "</" + table.cell + ">";
            if (table.row)
                closing += "</tr>";
            tags.insert(0, closing + "</table>");
        }
        return (pre ? "</pre>" : "") + tags;
    }
    std::size_t ClosingBytes() const { return Closing().size(); }
    std::size_t ClosingElements() const {
        const std::string tags = Closing();
        return static_cast<std::size_t>(std::count(tags.begin(), tags.end(), '<'));
    }
};

// The page as the viewer is given it, within what the viewer can lay out and draw: each limit
// passed ends the page there.
class BoundedPage {
  public:
    explicit BoundedPage(std::size_t expected) { page_.reserve(expected); }

    // Appends text (no tag in it); false when the page ends in it.
    bool Text(std::string_view text) {
        for (std::size_t at = 0; at < text.size(); ++at) {
            const char c = text[at];
            // The viewer takes an entity up to the next ';' wherever it is, tags and all, and
            // past the end of the page when there is none (a name it knows needs none): an '&'
            // stays only where an entity's name and its ';' follow before the next tag.
            const bool escaped = c == '&' && !EntityAt(text.substr(at + 1));
            const std::string_view written = escaped ? "&amp;" : text.substr(at, 1);
            const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
            if (structure_.pre ? c == '\n' : blank) {
                run_ = 0;
                line_ = 0;
            } else {
                const std::size_t width = structure_.pre && c == '\t' ? 8 : written.size();
                run_ += width;
                line_ += width;
                // A word or a line of preformatted text longer than a few words can be wider
                // than the page, and each one that is makes the viewer lay out the page again.
                if (line_ > kLongHelpWordBytes && line_ - width <= kLongHelpWordBytes && !Wide())
                    return End();
                if (run_ > kMaxHelpWordBytes)
                    return End();
            }
            if (!Fits(written.size()))
                return End();
            page_.append(written);
        }
        return true;
    }

    // Appends a tag the viewer reads by that name (lower case), rebuilt where the viewer would
    // take its attributes beyond its limits, within the structure the viewer can lay out; false
    // when the page ends before it.
    bool Tag(const std::string& name, std::string_view tag) {
        // The viewer could find a tag inside a tag that it skips part of (an entity reaching
        // into it): a tag with another in it is left out, unless it is rebuilt.
        const bool rebuilds = name == "td" || name == "th" || name == "table" || name == "font";
        if (!rebuilds && tag.find('<', 1) != std::string_view::npos)
            return true;
        std::string rebuilt;
        std::string_view inside = tag.substr(std::min(tag.size(), 1 + name.size()));
        if (inside.ends_with('>'))
            inside.remove_suffix(1);
        Structure after = structure_;
        std::string before;  // the tags the structure needs first
        if (name == "body") {
            // The viewer takes each body's colours anew; the first one is the page's.
            if (after.body)
                return true;
            after.body = true;
        } else if (name == "tr" || name == "/tr" || name == "td" || name == "th" || name == "/td" ||
                   name == "/th" || name == "/table") {
            // Rows and cells outside a table, and the ends of what is not open, are what let
            // the viewer lay out a page again and again without end: they are left out.
            if (after.tables.empty())
                return true;
            OpenTable& table = after.tables.back();
            if (name == "/td" || name == "/th") {
                if (table.cell.empty())
                    return true;
                tag = rebuilt = "</" + table.cell + ">";
                table.cell.clear();
            } else {
                if (name == "/tr" && !table.row)
                    return true;
                // A row, a cell or the end of a row or table ends the cell open before it.
                if (!table.cell.empty())
                    before += "</" + std::exchange(table.cell, {}) + ">";
                if (name == "td" || name == "th") {
                    if (!table.row)
                        before += "<tr>";
                    table.row = true;
                    table.cell = name;
                } else if (name == "tr") {
                    if (table.row)
                        before += "</tr>";
                    table.row = true;
                } else if (name == "/tr") {
                    table.row = false;
                } else {
                    if (table.row)
                        before += "</tr>";
                    after.tables.pop_back();
                }
            }
        } else if (name == "table") {
            if (after.tables.size() + 1 > static_cast<std::size_t>(kMaxHelpTableDepth) || !Wide())
                return End();
            // A table inside a table stands in a cell of its own.
            if (!after.tables.empty() && after.tables.back().cell.empty()) {
                OpenTable& outer = after.tables.back();
                before = outer.row ? "<td>" : "<tr><td>";
                outer.row = true;
                outer.cell = "td";
            }
            after.tables.emplace_back();
        }
        // What the structure adds counts as the page's own, and what closes it is kept room for.
        const auto added = static_cast<std::size_t>(std::count(before.begin(), before.end(), '<'));
        if (elements_ + added + 1 + after.ClosingElements() > kMaxHelpElements)
            return End();
        elements_ += added;
        ++elements_;
        run_ = 0;
        if (!structure_.pre)
            line_ = 0;
        // The cell made for a table inside a table is one of its row's.
        if (before.ends_with("<td>") && before.find("<tr>") == std::string::npos &&
            columns_ + 1 > kMaxHelpColumns)
            return End();
        if (before.find("tr>") != std::string::npos || name == "table" || name == "tr" ||
            name == "/tr")
            columns_ = 0;
        if (name == "td" || name == "th") {
            const std::vector<Attribute> attributes = Attributes(inside);
            const Attribute* span = Find(attributes, "colspan");
            const int columns =
                std::max(1, span != nullptr ? ViewerNumber(span->value, kMaxHelpColumns + 1) : 1);
            if (columns_ + columns > kMaxHelpColumns)
                return End();
            columns_ += columns;
            rebuilt = Rebuilt(name, attributes, [&](const Attribute& attribute) {
                if (attribute.name == "colspan")
                    return columns > 1 ? std::to_string(columns) : std::string();
                if (attribute.name == "width")
                    return KeepPixels(attribute);
                return attribute.name == "bgcolor" || attribute.name == "align" ||
                               attribute.name == "valign"
                           ? attribute.value
                           : std::string();
            });
            tag = rebuilt;
        } else if (name == "table") {
            rebuilt = Rebuilt(name, Attributes(inside), [](const Attribute& attribute) {
                if (attribute.name == "width" || attribute.name == "cellpadding" ||
                    attribute.name == "cellspacing")
                    return KeepPixels(attribute);
                if (attribute.name == "border")
                    return std::to_string(ViewerNumber(attribute.value, 255));
                return attribute.name == "bgcolor" ? attribute.value : std::string();
            });
            // Every table stands at the left: the viewer moves the tables inside one it centres
            // (in a heading cell, inside <center>) or puts right with the page's width, which
            // they then widen, and it lays the page out again and again without end.
            rebuilt.insert(rebuilt.size() - 1, " align=\"left\"");
            tag = rebuilt;
        } else if (name == "font") {
            // Sizes 1 to 7 as they are; any other, or one relative to the text around it, could
            // grow past every font there is, and the toolkit gives up when it finds none.
            rebuilt = Rebuilt(name, Attributes(inside), [](const Attribute& attribute) {
                if (attribute.name == "size")
                    return attribute.value.size() == 1 && attribute.value[0] >= '1' &&
                                   attribute.value[0] <= '7'
                               ? attribute.value
                               : std::string();
                return attribute.name == "color" || attribute.name == "face" ? attribute.value
                                                                             : std::string();
            });
            tag = rebuilt;
        } else if (name == "img") {
            if (!Wide())
                return End();
        } else if (name == "pre") {
            after.pre = true;
            line_ = 0;
        } else if (name == "/pre") {
            after.pre = false;
        }
        if (!FitsWith(before.size() + tag.size(), after))
            return End();
        page_.append(before);
        page_.append(tag);
        structure_ = std::move(after);
        return true;
    }

    // The page, with every table that is open closed.
    std::string Take() {
        page_ += structure_.Closing();
        return std::move(page_);
    }

    std::uint64_t pixels = 0;  // SafeImage's

  private:
    // Counts one more thing that can be wider than the page; false past the limit.
    bool Wide() { return ++wide_ <= kMaxHelpWideItems; }
    bool Fits(std::size_t bytes) const { return FitsWith(bytes, structure_); }
    // Whether bytes more fit, with room kept for the tags that close the structure.
    bool FitsWith(std::size_t bytes, const Structure& structure) const {
        return page_.size() + bytes + structure.ClosingBytes() <= kMaxHelpPageBytes;
    }
    // Ends the page, not within a character of several bytes.
    bool End() {
        std::size_t lead = page_.size();
        while (lead > 0 && page_.size() - lead < 3 &&
               (static_cast<unsigned char>(page_[lead - 1]) & 0xC0) == 0x80) {
            --lead;
        }
        if (lead > 0) {
            const auto first = static_cast<unsigned char>(page_[lead - 1]);
            const std::size_t length = first >= 0xF0   ? 4
                                       : first >= 0xE0 ? 3
                                       : first >= 0xC0 ? 2
                                                       : 1;
            if (page_.size() - (lead - 1) < length)
                page_.resize(lead - 1);
        }
        return false;
    }

    std::string page_;
    std::size_t elements_ = 0;
    std::size_t run_ = 0;   // bytes of the word (in preformatted text, of the line) so far
    std::size_t line_ = 0;  // of the word, or of the preformatted line across tags
    std::size_t wide_ = 0;
    int columns_ = 0;
    Structure structure_;
};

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
    // A file that grew past the limit since it was looked at is no more sane than a big one.
    std::optional<files::FileStart> text = files::ReadRegularFile(path, kMaxHelpDocumentBytes);
    if (!text || text->cut)
        return std::nullopt;
    return std::move(text->bytes);
}

bool IsSafeHelpImage(const std::string& path) {
    return SafeImageSides(path).has_value();
}

std::string SafeHelpPage(std::string_view html, const std::string& folder,
                         std::vector<std::string>* pictures) {
    // The viewer reads a page up to its first NUL.
    const std::string valid = ValidUtf8(html.substr(0, html.find('\0')));
    html = valid;
    BoundedPage page(std::min(html.size(), kMaxHelpPageBytes));
    std::size_t at = 0;
    while (at < html.size()) {
        const std::size_t open = html.find('<', at);
        if (!page.Text(html.substr(at, open == std::string_view::npos ? open : open - at)) ||
            open == std::string_view::npos) {
            break;
        }
        // The viewer skips a comment up to its "-->", and ends the page at one that has none.
        if (html.substr(open).starts_with("<!--")) {
            const std::size_t comment = html.find("-->", open + 4);
            if (comment == std::string_view::npos)
                break;
            at = comment + 3;
            continue;
        }
        // The viewer ends a tag at its first '>', quotes or not; one the page ends in is left
        // out, as it would take in the tags that close the page's tables.
        const std::size_t close = html.find('>', open);
        if (close == std::string_view::npos)
            break;
        const std::size_t end = close + 1;
        const std::string_view tag = html.substr(open, end - open);
        const std::string_view body = tag.substr(1, tag.size() - 2);
        const auto named = [&](std::string_view name) {
            return charset::StartsIgnoringAsciiCase(body, name) &&
                   (body.size() == name.size() ||
                    !std::isalnum(static_cast<unsigned char>(body[name.size()])));
        };
        bool more = true;
        if (named("img")) {
            const std::string safe = SafeImage(body.substr(3), folder, pictures, page.pixels);
            more = safe.starts_with("<img") ? page.Tag("img", safe) : page.Text(safe);
        } else if (named("a")) {
            more = page.Tag("a", SafeLink(tag, body.substr(1), folder));
        } else {
            more = page.Tag(charset::AsciiLowerCopy(ViewerName(body)), tag);
        }
        if (!more)
            break;
        at = end;
    }
    return page.Take();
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
