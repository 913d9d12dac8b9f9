#include "platform/system/profile.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {
namespace {

using namespace std::literals;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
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

std::string ProfilePath(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0')
        return {};
    if (std::strchr(fileName, '/') != nullptr)
        return fileName;
    const char* config = getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/')
        return std::string(config) + "/" + fileName;
    std::string home;
    if (const char* env = getenv("HOME"); env != nullptr && env[0] == '/') {
        home = env;
    } else {
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir != nullptr && found->pw_dir[0] == '/') {
            home = found->pw_dir;
        }
    }
    if (home.empty())
        return {};
    return home + "/.config/" + fileName;
}

namespace {

enum class LoadResult { kMissing, kLoaded, kUnusable };

struct LoadedFile {
    LoadResult result = LoadResult::kMissing;
    std::string content;
    struct stat info {};
};

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0)
            close(fd_);
    }
    int get() const { return fd_; }
    // Closes now, so that a failing close (a delayed write error) can be seen.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }

  private:
    int fd_;
};

// Reads a settings file whole, or says why not. O_NONBLOCK keeps the open of a FIFO from
// waiting for a writer; the file type is checked on the open descriptor before any read.
LoadedFile Load(const std::string& path) {
    LoadedFile file;
    // A device or FIFO is not even opened: opening some devices does something.
    struct stat before {};
    if (stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
        file.result = LoadResult::kUnusable;
        return file;
    }
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        file.result =
            errno == ENOENT || errno == ENOTDIR ? LoadResult::kMissing : LoadResult::kUnusable;
        return file;
    }
    file.result = LoadResult::kUnusable;
    if (fstat(fd.get(), &file.info) != 0 || !S_ISREG(file.info.st_mode) || file.info.st_size < 0 ||
        static_cast<std::size_t>(file.info.st_size) > kMaxProfileBytes) {
        return file;
    }
    // Read to the end, not to the size fstat gave: the file may be growing. Past the limit it
    // is not read further.
    std::string content;
    char chunk[16384];
    for (;;) {
        const ssize_t got = read(fd.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return file;
        if (got == 0)
            break;
        content.append(chunk, static_cast<std::size_t>(got));
        if (content.size() > kMaxProfileBytes)
            return file;
    }
    file.content = std::move(content);
    file.result = LoadResult::kLoaded;
    return file;
}

// Creates `directory` and any missing parents with mode 0700, as the XDG rules ask for the
// configuration directory.
bool MakeDirectories(const std::string& directory) {
    struct stat info {};
    if (stat(directory.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const std::size_t slash = directory.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirectories(directory.substr(0, slash))) {
        return false;
    }
    return mkdir(directory.c_str(), 0700) == 0 || errno == EEXIST;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = write(fd, data.data(), data.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Writes `content` to a new file beside `path` and renames it over `path`. `existing` carries
// the old file's owner and permission bits, or is null for a new file.
bool ReplaceFile(const std::string& path, std::string_view content, const struct stat* existing) {
    const std::string directory = DirectoryOf(path);
    const std::size_t slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temporary;
    int fd = -1;
    // A new file gets 0666 less the umask, as any program's new file does; a replacement starts
    // private and takes the old file's bits below.
    const mode_t createMode = existing ? 0600 : 0666;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = directory + "/." + base + ".tmp-" + std::to_string(getpid()) + "-" +
                    std::to_string(attempt);
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                  createMode);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    FileDescriptor file(fd);
    bool ok = true;
    if (existing) {
        if (existing->st_uid != geteuid() || existing->st_gid != getegid()) {
            // Keeps the owner when root edits another user's file; an ordinary user cannot
            // give a file away, and the file then simply becomes theirs.
            [[maybe_unused]] const int kept = fchown(fd, existing->st_uid, existing->st_gid);
        }
        ok = fchmod(fd, existing->st_mode & 07777) == 0;
    }
    ok = ok && WriteAll(fd, content) && fsync(fd) == 0;
    ok = file.Close() && ok;
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    // The rename itself is durable once the directory is synced; the new content is complete
    // either way, so a failure here loses nothing.
    const int dirFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)fsync(dirFd);
        close(dirFd);
    }
    return true;
}

}  // namespace
}  // namespace platform

int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* returned, int size, const char* fileName) {
    if (returned == nullptr || size <= 0)
        return 0;
    std::string value = defaultValue ? defaultValue : "";
    if (section != nullptr && key != nullptr) {
        value = GetPrivateProfileString(section, key, value, fileName);
    }
    const std::size_t length = std::min(value.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(returned, value.data(), length);
    returned[length] = '\0';
    return static_cast<int>(length);
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, const char* fileName) {
    const std::string path = platform::ProfilePath(fileName);
    if (path.empty())
        return std::string(defaultValue);
    const platform::LoadedFile file = platform::Load(path);
    if (file.result != platform::LoadResult::kLoaded)
        return std::string(defaultValue);
    return platform::FindProfileValue(file.content, section, key)
        .value_or(std::string(defaultValue));
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName) {
    using namespace platform;
    if (section == nullptr || key == nullptr || value == nullptr)
        return false;
    std::string path = ProfilePath(fileName);
    if (path.empty())
        return false;

    // A settings file kept as a link (to a dotfiles folder, say) is edited where it lives, so
    // that the link stays a link.
    struct stat link {};
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char* target = realpath(path.c_str(), nullptr);
        if (target == nullptr)
            return false;
        path = target;
        free(target);
    }

    const LoadedFile file = Load(path);
    if (file.result == LoadResult::kUnusable)
        return false;
    const bool exists = file.result == LoadResult::kLoaded;
    // Writing it directly would fail, so replacing it must not succeed either.
    if (exists && access(path.c_str(), W_OK) != 0)
        return false;

    const std::optional<std::string> content = SetProfileValue(file.content, section, key, value);
    if (!content)
        return false;
    if (exists && *content == file.content)
        return true;

    if (!exists && std::strchr(fileName, '/') == nullptr && !MakeDirectories(DirectoryOf(path))) {
        return false;
    }
    return ReplaceFile(path, *content, exists ? &file.info : nullptr);
}
