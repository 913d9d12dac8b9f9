// Settings files as files: where they live, how they are opened, locked and written. The INI
// rules on their text are in profile_text.cpp.
#include "system/profile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "files/atomic_write.h"
#include "files/descriptor.h"
#include "files/folders.h"
#include "files/read.h"
#include "files/test_seams.h"

namespace platform {

std::string ProfilePath(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0')
        return {};
    if (std::strchr(fileName, '/') != nullptr)
        return fileName;
    const std::string config = files::XdgFolder(files::XdgKind::Config);
    return config.empty() ? config : config + "/" + fileName;
}

namespace {

using Opened = files::UsersFile::State;
using SettingsFile = files::UsersFile;

// Settings files follow a link as every file of the user's that is written in place does.
SettingsFile OpenSettingsFile(const std::string& path, int flags) {
    return files::OpenUsersFile(path, flags);
}

// Whether the name still leads to the file that was opened and locked: a program that saves
// by renaming (an editor, sed -i) replaces it.
bool StillAtItsPath(const SettingsFile& file) {
    struct stat now {};
    return lstat(file.path.c_str(), &now) == 0 && now.st_dev == file.info.st_dev &&
           now.st_ino == file.info.st_ino;
}

// Whether the file is still at its path and holds what was read.
bool Unchanged(const SettingsFile& file, std::string_view content) {
    const auto now = files::ReadStart(file.fd.get(), kMaxProfileBytes);
    return StillAtItsPath(file) && now && !now->cut && now->bytes == content;
}

// Takes the file's lock, waiting about two seconds for another writer's. A file system without
// locks (some network file systems) is written guarded by the checks alone. Short pauses find
// the lock free between the appends of a program that locks for each line.
bool Lock(int fd) {
    constexpr int kTries = 2000;
    constexpr timespec kPause = {0, 1'000'000};
    for (int i = 0; i < kTries; ++i) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return true;
        if (i == 0)
            files::testing::Reached("waiting");
        nanosleep(&kPause, nullptr);
    }
    return false;
}

enum class Attempt { kDone, kFailed, kChanged };

// A missing file is created whole, and only where nothing has appeared meanwhile. A new file
// gets 0666 less the umask, as any program's new file does.
Attempt Create(const std::string& path, bool bareName, std::string_view content) {
    if (bareName && !files::MakePrivateFolder(files::FolderOf(path)))
        return Attempt::kFailed;
    files::NewFile file;
    if (!file.Create(path, 0666) || !file.Write(content))
        return Attempt::kFailed;
    if (file.Publish())
        return Attempt::kDone;
    return errno == EEXIST ? Attempt::kChanged : Attempt::kFailed;
}

// Adds to the end of the file in place, in one O_APPEND write, so that whatever another program
// appended meanwhile stays before it.
Attempt Append(const SettingsFile& file, std::size_t oldSize, std::string_view addition) {
    files::testing::Reached("append");
    struct stat now {};
    if (!StillAtItsPath(file) || fstat(file.fd.get(), &now) != 0 ||
        static_cast<std::size_t>(now.st_size) != oldSize) {
        return Attempt::kChanged;
    }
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

// Replaces the file whole, but only if at the last moment it still holds what was read.
Attempt Replace(const SettingsFile& file, std::string_view content, std::string_view edited) {
    const auto unchanged = [&] {
        if (!Unchanged(file, content))
            return false;
        files::testing::Reached("checked");
        return true;
    };
    if (files::WriteFileAtomically(file.path, edited, unchanged))
        return Attempt::kDone;
    return errno == EAGAIN ? Attempt::kChanged : Attempt::kFailed;
}

// One try at setting the value: lock, read, edit, write.
Attempt WriteOnce(const std::string& path, bool bareName, std::string_view section,
                  std::string_view key, std::string_view value) {
    // Opened for writing, although it is only read and locked through this descriptor: a file
    // that could not be written directly must not be replaced either.
    const SettingsFile file = OpenSettingsFile(path, O_RDWR);
    if (file.state == Opened::kUnusable)
        return Attempt::kFailed;
    if (file.state == Opened::kMissing) {
        const std::optional<std::string> content = SetProfileValue("", section, key, value);
        return content ? Create(file.path, bareName, *content) : Attempt::kFailed;
    }
    if (!Lock(file.fd.get()))
        return Attempt::kFailed;
    // What a writer killed during its replace left beside the file goes, whatever this edit is.
    files::RemoveLeftoversOf(file.path);
    const auto content = files::ReadStart(file.fd.get(), kMaxProfileBytes);
    // Too large a file is no settings file to write; a UTF-16 file cannot take 8-bit lines.
    if (!content || content->cut || IsUtf16(content->bytes))
        return Attempt::kFailed;
    const std::optional<std::string> edited = SetProfileValue(content->bytes, section, key, value);
    if (!edited || edited->size() > kMaxProfileBytes)
        return Attempt::kFailed;
    if (*edited == content->bytes)
        return Attempt::kDone;
    if (std::string_view(*edited).starts_with(content->bytes)) {
        return Append(file, content->bytes.size(),
                      std::string_view(*edited).substr(content->bytes.size()));
    }
    return Replace(file, content->bytes, *edited);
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
    const SettingsFile file = OpenSettingsFile(path, O_RDONLY);
    if (file.state != Opened::kOpened)
        return std::string(defaultValue);
    const auto bytes = files::ReadStart(file.fd.get(), kMaxProfileBytes);
    const std::optional<std::string> text =
        bytes ? ProfileText(bytes->bytes, bytes->cut) : std::nullopt;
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
    // The file changed between reading and writing it: read again, a few times, then leave it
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
