/*
 * Builds new content beside its final place, nameless or under a temporary name, and puts it there
 * with one rename or link. A NewFile takes Create first, then Write as often as needed, then
 * Replace to overwrite or Publish to refuse an existing file. Both sync the file before the path
 * leads to it and the folder afterwards. Between the methods, temporary_ tells whether a name on
 * disk has to be cleaned up: it is empty while the file is nameless and again once it is in place.
 */
#include "files/atomic_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "files/folders.h"
#include "files/test_seams.h"

namespace files {
namespace {

// For /home/u/notes.txt this gives .notes.txt.tmp-, to which a process id is added;
// RemoveLeftoversOf parses that form, so the two must change together.
std::string TemporaryPrefix(const std::string& path) {
    return "." + NameOf(path) + ".tmp-";
}

}  // namespace

void RemoveLeftoversOf(const std::string& path) {
    DIR* folder = opendir(FolderOf(path).c_str());
    if (folder == nullptr)
        return;
    const std::string prefix = TemporaryPrefix(path);
    while (const dirent* entry = readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix))
            continue;
        const std::string_view digits = name.substr(prefix.size());
        pid_t pid = 0;
        const char* end = digits.data() + digits.size();
        // The rest of the name must be a number to its last character: 12x stops at x and is
        // skipped. A number too large leaves pid at 0, which is refused like a negative one, since
        // kill takes such values for process groups.
        if (digits.empty() || std::from_chars(digits.data(), end, pid).ptr != end || pid <= 0) {
            continue;
        }
        // EPERM: the process lives, under another user.
        if (kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        struct stat info {};
        if (fstatat(dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == geteuid()) {
            unlinkat(dirfd(folder), entry->d_name, 0);
        }
    }
    closedir(folder);
}

namespace {

// Links a file opened with O_TMPFILE at name: through /proc, which any user may, or by its
// descriptor, which needs a privilege.
bool LinkNameless(int fd, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    // With the name taken the second way would fail as well, and EEXIST has to reach Publish's
    // caller.
    if (errno == EEXIST)
        return false;
    return linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}

}  // namespace

NewFile::~NewFile() {
    if (!temporary_.empty())
        unlink(temporary_.c_str());
}

bool NewFile::Create(const std::string& path, mode_t mode) {
    path_ = path;
    RemoveLeftoversOf(path);
    const std::string folder = FolderOf(path);
    if (!testing::NamedTemporaries()) {
        fd_.Reset(open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (fd_)
            return true;
        // These errors mean that O_TMPFILE itself is not to be had here, so a named file is tried;
        // others, such as a missing folder, end the attempt.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return false;
    }
    const std::string name = folder + "/" + TemporaryPrefix(path) + std::to_string(getpid());
    // A name of this process that is there already is one an earlier NewFile left.
    unlink(name.c_str());
    fd_.Reset(open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
    if (!fd_)
        return false;
    temporary_ = name;
    return true;
}

bool NewFile::Write(std::string_view data) {
    if (!WriteAll(fd_.get(), data))
        return false;
    testing::Reached("written");
    return true;
}

// Linking cannot overwrite an existing file but rename can, and rename needs a source name; hence
// Replace has a nameless file named first.
bool NewFile::GiveName() {
    if (!temporary_.empty())
        return true;
    const std::string name =
        FolderOf(path_) + "/" + TemporaryPrefix(path_) + std::to_string(getpid());
    unlink(name.c_str());
    if (!LinkNameless(fd_.get(), name))
        return false;
    temporary_ = name;
    return true;
}

bool NewFile::Replace(const std::function<bool()>& beforeReplace) {
    if (!fd_ || fsync(fd_.get()) != 0 || !GiveName())
        return false;
    testing::Reached("named");
    if (beforeReplace && !beforeReplace()) {
        errno = EAGAIN;
        return false;
    }
    if (rename(temporary_.c_str(), path_.c_str()) != 0)
        return false;
    temporary_.clear();
    testing::Reached("replaced");
    SyncFolderOf(path_);
    return true;
}

bool NewFile::Publish() {
    if (!fd_ || fsync(fd_.get()) != 0)
        return false;
    if (temporary_.empty()) {
        if (!LinkNameless(fd_.get(), path_))
            return false;
    } else {
        // A second link never replaces a file that is there.
        if (link(temporary_.c_str(), path_.c_str()) != 0)
            return false;
        unlink(temporary_.c_str());
        temporary_.clear();
    }
    SyncFolderOf(path_);
    return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view content,
                         const std::function<bool()>& beforeReplace) {
    struct stat old {};
    const bool exists = stat(path.c_str(), &old) == 0;
    NewFile file;
    // A replacement starts private and takes the old file's bits below.
    if (!file.Create(path, exists ? 0600 : 0666))
        return false;
    if (exists) {
        if (old.st_uid != geteuid() || old.st_gid != getegid()) {
            // Keeps the owner when root edits another user's file; an ordinary user cannot
            // give a file away, and the file then simply becomes theirs.
            [[maybe_unused]] const int kept = fchown(file.fd(), old.st_uid, old.st_gid);
        }
        // Follows fchown, which can clear the set-user-ID and set-group-ID bits. The mask drops
        // the file type, so 0100644 becomes 0644, and unlike open, fchmod ignores the umask.
        if (fchmod(file.fd(), old.st_mode & 07777) != 0)
            return false;
    }
    return file.Write(content) && file.Replace(beforeReplace);
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = write(fd, data.data(), data.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        // A write may take less than asked: of 10 bytes with 4 taken, the next round offers the
        // other 6.
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void SyncFolderOf(const std::string& path) {
    const Descriptor folder(open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder)
        (void)fsync(folder.get());
}

}  // namespace files
