// The INI rules of settings files on their text, without touching any file.
#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <vector>

#include "charset/ascii.h"
#include "system/profile.h"

namespace platform {
namespace {

using namespace std::literals;

// What reading drops around names and values.
constexpr std::string_view kBlanks = " \t\r";

bool IsBlank(char c) {
    return kBlanks.find(c) != std::string_view::npos;
}

std::string_view Trim(std::string_view text) {
    return charset::Trimmed(text, kBlanks);
}

bool SameName(std::string_view a, std::string_view b) {
    return charset::SameIgnoringAsciiCase(a, b);
}

// One line of the file: its text without the line ending, and where the ending stops.
struct Line {
    std::size_t begin = 0;
    std::size_t textEnd = 0;  // before "\r\n" or "\n"
    std::size_t end = 0;      // after the line ending
};

enum class LineKind { kOther, kSection, kKey };

struct ParsedLine {
    LineKind kind = LineKind::kOther;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key lines: the raw value, trimmed
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::vector<Line> SplitLines(std::string_view content) {
    std::vector<Line> lines;
    std::size_t pos = content.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    while (pos < content.size()) {
        Line line;
        line.begin = pos;
        const std::size_t newline = content.find('\n', pos);
        if (newline == std::string_view::npos) {
            line.textEnd = line.end = content.size();
        } else {
            line.textEnd = newline;
            line.end = newline + 1;
        }
        if (line.textEnd > line.begin && content[line.textEnd - 1] == '\r')
            --line.textEnd;
        lines.push_back(line);
        pos = line.end;
    }
    return lines;
}

ParsedLine Parse(std::string_view text) {
    ParsedLine parsed;
    const std::string_view trimmed = Trim(text);
    if (trimmed.empty() || trimmed.front() == ';')
        return parsed;
    if (trimmed.front() == '[') {
        // A header without its ']' still opens a section: the rest of the line names it.
        std::string_view name = trimmed.substr(1);
        name = name.substr(0, name.find(']'));
        parsed.kind = LineKind::kSection;
        parsed.name = Trim(name);
        return parsed;
    }
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos)
        return parsed;
    parsed.name = Trim(trimmed.substr(0, equals));
    if (parsed.name.empty())
        return parsed;
    parsed.kind = LineKind::kKey;
    parsed.value = Trim(trimmed.substr(equals + 1));
    return parsed;
}

std::string_view TextOf(std::string_view content, const Line& line) {
    return content.substr(line.begin, line.textEnd - line.begin);
}

// Where an edit goes: the first key line that matches, and the first matching section's last
// line that is not blank (its header when it is empty). Keys are looked for under every header
// of that name, so that a section split in two still finds its key.
struct Location {
    std::optional<std::size_t> keyLine;
    std::optional<std::size_t> sectionLastLine;
};

Location Locate(std::string_view content, const std::vector<Line>& lines, std::string_view section,
                std::string_view key) {
    Location where;
    bool inSection = false;
    bool inFirstSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ParsedLine parsed = Parse(TextOf(content, lines[i]));
        if (parsed.kind == LineKind::kSection) {
            inSection = SameName(parsed.name, section);
            inFirstSection = inSection && !where.sectionLastLine;
            if (inFirstSection)
                where.sectionLastLine = i;
            continue;
        }
        if (!inSection)
            continue;
        if (inFirstSection && !Trim(TextOf(content, lines[i])).empty())
            where.sectionLastLine = i;
        if (parsed.kind == LineKind::kKey && SameName(parsed.name, key) && !where.keyLine) {
            where.keyLine = i;
        }
    }
    return where;
}

std::string_view ValueOf(std::string_view raw) {
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
        raw = raw.substr(1, raw.size() - 2);
    }
    return raw.substr(0, raw.find('\0'));
}

// Line breaks, and NUL bytes, which no C string of a caller could hold.
bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n\0"sv) != std::string_view::npos;
}

// How a value must be written so that reading gives it back unchanged.
std::string ValueText(std::string_view value) {
    const bool changedByReading =
        !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                           (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
    if (!changedByReading)
        return std::string(value);
    return "\"" + std::string(value) + "\"";
}

std::string_view LineEndingOf(std::string_view content) {
    const std::size_t newline = content.find('\n');
    const std::size_t cr = newline == std::string_view::npos ? content.size() : newline;
    return cr > 0 && content[cr - 1] == '\r' ? "\r\n" : "\n";
}

// Completes the line ending of a last line that has none (or only its CR) before text is
// added after it.
void EndLine(std::string& result, std::string_view content, const Line& line,
             std::string_view ending) {
    if (line.end > line.begin && content[line.end - 1] == '\n')
        return;
    if (line.end > line.textEnd) {
        result += '\n';  // the line ended in a lone CR
    } else {
        result.append(ending);
    }
}

}  // namespace

std::optional<std::string> FindProfileValue(std::string_view content, std::string_view section,
                                            std::string_view key) {
    section = Trim(section);
    key = Trim(key);
    bool inSection = false;
    for (const Line& line : SplitLines(content)) {
        const ParsedLine parsed = Parse(TextOf(content, line));
        if (parsed.kind == LineKind::kSection) {
            inSection = SameName(parsed.name, section);
        } else if (inSection && parsed.kind == LineKind::kKey && SameName(parsed.name, key)) {
            return std::string(ValueOf(parsed.value));
        }
    }
    return std::nullopt;
}

std::optional<std::string> SetProfileValue(std::string_view content, std::string_view section,
                                           std::string_view key, std::string_view value) {
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
        return std::nullopt;
    section = Trim(section);
    key = Trim(key);
    if (section.empty() || section.find(']') != std::string_view::npos)
        return std::nullopt;
    if (key.empty() || key.find('=') != std::string_view::npos || key.front() == '[' ||
        key.front() == ';') {
        return std::nullopt;
    }

    const std::vector<Line> lines = SplitLines(content);
    const Location where = Locate(content, lines, section, key);
    const std::string_view ending = LineEndingOf(content);
    std::string result;
    result.reserve(content.size() + section.size() + key.size() + value.size() + 8);

    if (where.keyLine) {
        // The key keeps its indentation and spelling from the file; the rest of the line is
        // the new value.
        const Line& line = lines[*where.keyLine];
        const std::string_view name = Parse(TextOf(content, line)).name;
        result.append(content.substr(
            0, static_cast<std::size_t>(name.data() - content.data()) + name.size()));
        result += '=';
        result.append(ValueText(value));
        result.append(content.substr(line.textEnd));
        return result;
    }

    const std::string keyLine = std::string(key) + "=" + ValueText(value);
    if (where.sectionLastLine) {
        const Line& line = lines[*where.sectionLastLine];
        result.append(content.substr(0, line.end));
        EndLine(result, content, line, ending);
        result.append(keyLine);
        result.append(ending);
        result.append(content.substr(line.end));
        return result;
    }

    result.append(content);
    if (!lines.empty()) {
        const Line& last = lines.back();
        EndLine(result, content, last, ending);
        // A blank line before the new section, as one would type it.
        if (!Trim(TextOf(content, last)).empty())
            result.append(ending);
    }
    result += '[';
    result.append(section);
    result += ']';
    result.append(ending);
    result.append(keyLine);
    result.append(ending);
    return result;
}

bool IsUtf16(std::string_view bytes) {
    return bytes.starts_with("\xFF\xFE"sv) || bytes.starts_with("\xFE\xFF"sv);
}

std::optional<std::string> ProfileText(std::string_view bytes, bool cut) {
    std::string text;
    if (IsUtf16(bytes)) {
        const char* encoding = bytes[0] == '\xFF' ? "UTF-16LE" : "UTF-16BE";
        iconv_t converter = iconv_open("UTF-8", encoding);
        if (converter == reinterpret_cast<iconv_t>(-1))  // NOLINT(performance-no-int-to-ptr)
            return std::nullopt;
        bytes.remove_prefix(2);
        // UTF-8 takes at most three bytes for each two of UTF-16 (four for each surrogate pair).
        text.resize(bytes.size() / 2 * 3 + 4);
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        char* out = text.data();
        std::size_t outLeft = text.size();
        const std::size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        iconv_close(converter);
        // Text cut at the size limit may end in half a character; anything else that does not
        // decode is no text.
        if (converted == static_cast<std::size_t>(-1) && !(error == EINVAL && cut))
            return std::nullopt;
        text.resize(text.size() - outLeft);
    } else {
        text = bytes;
    }
    // The last line of a cut file is not whole: a value cut there would be read wrong.
    if (cut)
        text.resize(text.find_last_of('\n') + 1);
    return text;
}

}  // namespace platform
