#include "platform/system/profile.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>
#include <vector>

#include "files/descriptor.h"
#include "files/folders.h"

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

namespace {

// By its byte order mark, as Windows tells a Unicode settings file.
bool IsUtf16(std::string_view bytes) {
    return bytes.starts_with("\xFF\xFE"sv) || bytes.starts_with("\xFE\xFF"sv);
}

}  // namespace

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

std::string ProfilePath(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0')
        return {};
    if (std::strchr(fileName, '/') != nullptr)
        return fileName;
    const std::string config = files::XdgFolder(files::XdgKind::Config);
    return config.empty() ? config : config + "/" + fileName;
}

namespace {

using FileDescriptor = files::Descriptor;

// Lets the tests stop a write at its steps (and then change the file, or kill the writer) by
// naming them in ALMIKO_PROFILE_STOP, separated by commas; the process stops itself with
// SIGSTOP, so that a test can wait for that state instead of guessing a time.
void StopForTesting(std::string_view step) {
    const char* wanted = getenv("ALMIKO_PROFILE_STOP");
    if (wanted == nullptr)
        return;
    std::string_view steps = wanted;
    while (!steps.empty()) {
        const std::size_t comma = std::min(steps.find(','), steps.size());
        if (steps.substr(0, comma) == step) {
            raise(SIGSTOP);
            return;
        }
        steps.remove_prefix(std::min(comma + 1, steps.size()));
    }
}

enum class OpenResult { kMissing, kOpened, kUnusable };

struct OpenedFile {
    OpenResult result = OpenResult::kMissing;
    FileDescriptor fd;
    std::string path;  // where the file really is: a link's target
    struct stat info {};
};

// Opens a settings file with `flags` added to the safe ones. A link is followed only to a
// regular file of the user running the program: a link planted to someone else's file must
// not make this program read or rewrite it. A dangling link is unusable, so that writing does
// not create a file somewhere else.
OpenedFile OpenSettingsFile(const std::string& path, int flags) {
    OpenedFile file;
    file.path = path;
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0) {
        file.result =
            errno == ENOENT || errno == ENOTDIR ? OpenResult::kMissing : OpenResult::kUnusable;
        return file;
    }
    const bool linked = S_ISLNK(link.st_mode);
    file.result = OpenResult::kUnusable;
    if (linked) {
        char* target = realpath(path.c_str(), nullptr);
        if (target == nullptr)
            return file;
        file.path = target;
        free(target);
    }
    // A device or FIFO is not even opened: opening some devices does something. O_NONBLOCK
    // keeps the open of a FIFO put there since from waiting for a writer.
    struct stat before {};
    if (stat(file.path.c_str(), &before) != 0 || !S_ISREG(before.st_mode))
        return file;
    file.fd = FileDescriptor(
        open(file.path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (file.fd.get() < 0) {
        if (errno == ENOENT)
            file.result = OpenResult::kMissing;
        return file;
    }
    if (fstat(file.fd.get(), &file.info) != 0 || !S_ISREG(file.info.st_mode) ||
        (linked && file.info.st_uid != geteuid())) {
        return file;
    }
    file.result = OpenResult::kOpened;
    return file;
}

// A file's first kMaxProfileBytes bytes, read from its start; `oversized` tells whether more
// follows. Read to the end, not to the size fstat gave: the file may be growing.
bool ReadStart(int fd, std::string& content, bool& oversized) {
    content.clear();
    content.resize(kMaxProfileBytes + 1);
    std::size_t got = 0;
    while (got < content.size()) {
        const ssize_t n =
            pread(fd, content.data() + got, content.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    oversized = got > kMaxProfileBytes;
    content.resize(std::min(got, kMaxProfileBytes));
    return true;
}

// Whether `path` still names the file that was opened, and it holds what was read.
bool Unchanged(const OpenedFile& file, std::string_view content) {
    struct stat now {};
    if (lstat(file.path.c_str(), &now) != 0 || now.st_dev != file.info.st_dev ||
        now.st_ino != file.info.st_ino) {
        return false;
    }
    std::string current;
    bool oversized = false;
    return ReadStart(file.fd.get(), current, oversized) && !oversized && current == content;
}

enum class LockResult { kHeld, kBusy, kNoLocks };

// Every writer of this program locks the settings file itself with flock while it writes, and
// checks afterwards that the name still leads to the file it locked, since a finished write
// replaces the file. Another writer's lock is waited for a short while. A file system without
// locks (some network file systems) gives kNoLocks, and the write goes on guarded by its check
// of the content alone. Short pauses find the lock free between the appends of a program that
// locks for each line.
LockResult Lock(int fd) {
    constexpr int kTries = 2000;
    constexpr timespec kPause = {0, 1'000'000};
    for (int i = 0; i < kTries; ++i) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return LockResult::kHeld;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return LockResult::kNoLocks;
        if (i == 0)
            StopForTesting("waiting");
        nanosleep(&kPause, nullptr);
    }
    return LockResult::kBusy;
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

std::string BaseOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name a temporary file of this process gets beside `base`: ".almiko.ini.tmp-PID-N".
std::string TemporaryPrefix(const std::string& base) {
    return "." + base + ".tmp-";
}

// Removes what an earlier write, killed while its temporary file had a name, left behind:
// only names of that pattern, only regular files of the user running the program, and only
// when the process named in the file's name is gone.
void RemoveStaleTemporaries(const std::string& path) {
    DIR* directory = opendir(DirectoryOf(path).c_str());
    if (directory == nullptr)
        return;
    const std::string prefix = TemporaryPrefix(BaseOf(path));
    while (const dirent* entry = readdir(directory)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix))
            continue;
        const std::string_view rest = name.substr(prefix.size());
        const std::size_t dash = rest.find('-');
        pid_t pid = 0;
        unsigned attempt = 0;
        const char* end = rest.data() + rest.size();
        if (dash == std::string_view::npos ||
            std::from_chars(rest.data(), rest.data() + dash, pid).ptr != rest.data() + dash ||
            std::from_chars(rest.data() + dash + 1, end, attempt).ptr != end ||
            dash + 1 == rest.size() || pid <= 0 || pid == getpid()) {
            continue;
        }
        // EPERM: the process lives, under another user.
        if (kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        struct stat info {};
        if (fstatat(dirfd(directory), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == geteuid()) {
            unlinkat(dirfd(directory), entry->d_name, 0);
        }
    }
    closedir(directory);
}

// A new file in the settings file's directory. Where the file system allows, it has no name
// until it is published (O_TMPFILE), so that an interrupted write leaves nothing behind;
// elsewhere, and while it waits to be renamed over the old file, it has a name that
// RemoveStaleTemporaries knows. A name not published is removed when the object goes.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::string& path)
        : directory_(DirectoryOf(path)),
          prefix_(directory_ + "/" + TemporaryPrefix(BaseOf(path))) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!name_.empty())
            unlink(name_.c_str());
    }

    bool Create(mode_t mode) {
        // ALMIKO_PROFILE_NAMED lets the tests take the way of file systems without O_TMPFILE.
        if (getenv("ALMIKO_PROFILE_NAMED") == nullptr) {
            fd_ = FileDescriptor(open(directory_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
            if (fd_.get() >= 0)
                return true;
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return false;
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = NameFor(attempt);
            fd_ = FileDescriptor(
                open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
            if (fd_.get() >= 0) {
                name_ = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    int fd() const { return fd_.get(); }

    // Gives a file without a name its temporary name.
    bool Name() {
        for (int attempt = 0; name_.empty() && attempt < 100; ++attempt) {
            const std::string name = NameFor(attempt);
            if (LinkTo(name))
                name_ = name;
            else if (errno != EEXIST)
                return false;
        }
        return !name_.empty();
    }

    // Puts the file at `path`, over the file there.
    bool ReplaceAt(const std::string& path) {
        if (!Name() || rename(name_.c_str(), path.c_str()) != 0)
            return false;
        name_.clear();
        return true;
    }

    // Puts the file at `path`, which must not exist; errno is EEXIST when it does.
    bool CreateAt(const std::string& path) {
        if (name_.empty())
            return LinkTo(path);
        if (renameat2(AT_FDCWD, name_.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
            name_.clear();
            return true;
        }
        // Without renameat2's flag a second link does the same: it never replaces a file.
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        if (link(name_.c_str(), path.c_str()) != 0)
            return false;
        unlink(std::exchange(name_, {}).c_str());
        return true;
    }

  private:
    std::string NameFor(int attempt) const {
        return prefix_ + std::to_string(getpid()) + "-" + std::to_string(attempt);
    }

    // Links the file without a name at `path`: through /proc, which any user may, or by its
    // descriptor, which needs a privilege.
    bool LinkTo(const std::string& path) const {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno == EEXIST)
            return false;
        return linkat(fd_.get(), "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
    }

    std::string directory_;
    std::string prefix_;
    FileDescriptor fd_;
    std::string name_;
};

// The rename itself is durable once the directory is synced; the new content is complete
// either way, so a failure here loses nothing.
void SyncDirectory(const std::string& path) {
    const int fd = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)fsync(fd);
        close(fd);
    }
}

enum class Attempt { kDone, kFailed, kChanged };

// A missing file is created whole, and only where nothing has appeared meanwhile.
Attempt Create(const std::string& path, bool bareName, std::string_view content) {
    if (bareName && !MakeDirectories(DirectoryOf(path)))
        return Attempt::kFailed;
    RemoveStaleTemporaries(path);
    // A new file gets 0666 less the umask, as any program's new file does.
    TemporaryFile temporary(path);
    if (!temporary.Create(0666) || !WriteAll(temporary.fd(), content) ||
        fsync(temporary.fd()) != 0) {
        return Attempt::kFailed;
    }
    StopForTesting("written");
    if (!temporary.CreateAt(path))
        return errno == EEXIST ? Attempt::kChanged : Attempt::kFailed;
    SyncDirectory(path);
    return Attempt::kDone;
}

// Adds to the end of the file in place. O_APPEND makes the one write land after whatever
// another program appended meanwhile, so an addition loses nobody's lines, locked or not.
Attempt Append(const OpenedFile& file, std::size_t oldSize, std::string_view addition) {
    StopForTesting("append");
    struct stat now {};
    if (fstat(file.fd.get(), &now) != 0 || static_cast<std::size_t>(now.st_size) != oldSize)
        return Attempt::kChanged;
    const int flags = fcntl(file.fd.get(), F_GETFL);
    if (flags < 0 || fcntl(file.fd.get(), F_SETFL, flags | O_APPEND) != 0)
        return Attempt::kFailed;
    ssize_t written = 0;
    do {
        written = write(file.fd.get(), addition.data(), addition.size());
    } while (written < 0 && errno == EINTR);
    if (written != static_cast<ssize_t>(addition.size())) {
        // A full disk took part of it: the part is cut off again, unless something was
        // appended after it.
        if (written > 0 && fstat(file.fd.get(), &now) == 0 &&
            static_cast<std::size_t>(now.st_size) == oldSize + static_cast<std::size_t>(written)) {
            [[maybe_unused]] const int cut = ftruncate(file.fd.get(), static_cast<off_t>(oldSize));
        }
        return Attempt::kFailed;
    }
    return fsync(file.fd.get()) == 0 ? Attempt::kDone : Attempt::kFailed;
}

// A program that does not lock and opened the old file before the rename may have appended to
// it after the check; what it added is carried over to the end of the new file.
void CarryOverLateAppends(const OpenedFile& old, std::string_view content, int newFd) {
    std::string now;
    bool oversized = false;
    if (!ReadStart(old.fd.get(), now, oversized) || now.size() <= content.size() ||
        !std::string_view(now).starts_with(content)) {
        return;
    }
    const int flags = fcntl(newFd, F_GETFL);
    if (flags >= 0 && fcntl(newFd, F_SETFL, flags | O_APPEND) == 0 &&
        WriteAll(newFd, std::string_view(now).substr(content.size()))) {
        (void)fsync(newFd);
    }
}

// Writes the new content to a temporary file and renames it over the old one, so that the file
// is either wholly old or wholly new, but only if the old one still holds what was read.
Attempt Replace(const OpenedFile& file, std::string_view content, std::string_view edited) {
    TemporaryFile temporary(file.path);
    // The replacement starts private and takes the old file's bits below.
    if (!temporary.Create(0600))
        return Attempt::kFailed;
    // Nobody can know the new file yet, so this lock is free; it keeps the next writer off the
    // new file until this write is done with it.
    (void)flock(temporary.fd(), LOCK_EX);
    if (file.info.st_uid != geteuid() || file.info.st_gid != getegid()) {
        // Keeps the owner when root edits another user's file; an ordinary user cannot give a
        // file away, and the file then simply becomes theirs.
        [[maybe_unused]] const int kept =
            fchown(temporary.fd(), file.info.st_uid, file.info.st_gid);
    }
    if (fchmod(temporary.fd(), file.info.st_mode & 07777) != 0 ||
        !WriteAll(temporary.fd(), edited) || fsync(temporary.fd()) != 0) {
        return Attempt::kFailed;
    }
    StopForTesting("written");
    if (!temporary.Name())
        return Attempt::kFailed;
    StopForTesting("linked");
    // Programs that do not lock (an editor, echo >>) are caught here, as late as possible:
    // what changed since the read is read again in the next attempt.
    if (!Unchanged(file, content))
        return Attempt::kChanged;
    StopForTesting("checked");
    if (!temporary.ReplaceAt(file.path))
        return Attempt::kFailed;
    StopForTesting("renamed");
    CarryOverLateAppends(file, content, temporary.fd());
    SyncDirectory(file.path);
    return Attempt::kDone;
}

// One try at setting the value, from reading the file to its replacement.
Attempt WriteOnce(const std::string& path, bool bareName, std::string_view section,
                  std::string_view key, std::string_view value) {
    // Opened for writing, although it is only read and locked through this descriptor: a file
    // that could not be written directly must not be replaced either.
    OpenedFile file = OpenSettingsFile(path, O_RDWR);
    if (file.result == OpenResult::kUnusable)
        return Attempt::kFailed;
    if (file.result == OpenResult::kMissing) {
        const std::optional<std::string> content = SetProfileValue("", section, key, value);
        return content ? Create(file.path, bareName, *content) : Attempt::kFailed;
    }
    RemoveStaleTemporaries(file.path);
    if (Lock(file.fd.get()) == LockResult::kBusy)
        return Attempt::kFailed;
    // Another writer may have replaced the file while this one waited for its lock.
    struct stat now {};
    if (lstat(file.path.c_str(), &now) != 0 || now.st_dev != file.info.st_dev ||
        now.st_ino != file.info.st_ino) {
        return Attempt::kChanged;
    }
    std::string content;
    bool oversized = false;
    // Too large a file is no settings file to write; a UTF-16 file cannot take 8-bit lines.
    if (!ReadStart(file.fd.get(), content, oversized) || oversized || IsUtf16(content))
        return Attempt::kFailed;
    const std::optional<std::string> edited = SetProfileValue(content, section, key, value);
    if (!edited || edited->size() > kMaxProfileBytes)
        return Attempt::kFailed;
    if (*edited == content)
        return Attempt::kDone;
    if (std::string_view(*edited).starts_with(content))
        return Append(file, content.size(), std::string_view(*edited).substr(content.size()));
    return Replace(file, content, *edited);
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
    using namespace platform;
    const std::string path = ProfilePath(fileName);
    if (path.empty())
        return std::string(defaultValue);
    const OpenedFile file = OpenSettingsFile(path, O_RDONLY);
    std::string bytes;
    bool oversized = false;
    if (file.result != OpenResult::kOpened || !ReadStart(file.fd.get(), bytes, oversized))
        return std::string(defaultValue);
    const std::optional<std::string> text = ProfileText(bytes, oversized);
    if (!text)
        return std::string(defaultValue);
    return FindProfileValue(*text, section, key).value_or(std::string(defaultValue));
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName) {
    using namespace platform;
    if (section == nullptr || key == nullptr || value == nullptr)
        return false;
    const std::string path = ProfilePath(fileName);
    if (path.empty())
        return false;
    const bool bareName = std::strchr(fileName, '/') == nullptr;
    // The file changed between reading and replacing it: read again, a few times, then leave it
    // as it is.
    constexpr int kAttempts = 5;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        switch (WriteOnce(path, bareName, section, key, value)) {
            case Attempt::kDone:
                return true;
            case Attempt::kFailed:
                return false;
            case Attempt::kChanged:
                break;
        }
    }
    return false;
}
