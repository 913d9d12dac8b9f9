#include "files/read.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "files/folders.h"

namespace files {

Descriptor OpenRegularFile(const std::string& path, int flags) {
    struct stat before {};
    if (stat(path.c_str(), &before) != 0)
        return {};
    if (!S_ISREG(before.st_mode)) {
        errno = EINVAL;
        return {};
    }
    Descriptor file(open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file)
        return {};
    struct stat info {};
    if (fstat(file.get(), &info) != 0)
        return {};
    if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return {};
    }
    const int status = fcntl(file.get(), F_GETFL);
    if (status < 0 || fcntl(file.get(), F_SETFL, status & ~O_NONBLOCK) != 0)
        return {};
    return file;
}

std::optional<FileStart> ReadStart(int fd, std::size_t limit) {
    FileStart start;
    // One byte more than the limit tells whether the file goes on. The buffer starts at the
    // size the file has now and grows when the file does.
    const std::size_t want = limit + 1;
    struct stat info {};
    const std::size_t now = fstat(fd, &info) == 0 && info.st_size > 0
                                ? static_cast<std::size_t>(info.st_size) + 1
                                : std::size_t{4096};
    start.bytes.resize(std::min(want, now));
    std::size_t got = 0;
    for (;;) {
        if (got == start.bytes.size()) {
            if (got == want)
                break;
            start.bytes.resize(std::min(want, got * 2));
        }
        const ssize_t n =
            pread(fd, start.bytes.data() + got, start.bytes.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    start.cut = got > limit;
    start.bytes.resize(std::min(got, limit));
    return start;
}

std::optional<FileStart> ReadRegularFile(const std::string& path, std::size_t limit) {
    const Descriptor file = OpenRegularFile(path);
    if (!file)
        return std::nullopt;
    return ReadStart(file.get(), limit);
}

namespace {

// The real path of an open file.
std::string RealPathOf(int fd) {
    std::string path(4096, '\0');
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(self.c_str(), path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        return {};
    path.resize(static_cast<std::size_t>(length));
    return path;
}

// Whether a real path lies inside the home folder of the user running the program. A home
// that is the root folder holds nothing in this sense.
bool InsideHome(const std::string& real) {
    char* home = realpath(HomeFolder().c_str(), nullptr);
    if (home == nullptr)
        return false;
    const std::string folder = home;
    free(home);
    return folder != "/" && real.starts_with(folder + "/");
}

}  // namespace

UsersFile OpenUsersFile(const std::string& path, int flags) {
    using State = UsersFile::State;
    UsersFile file;
    file.path = path;
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0) {
        file.state = errno == ENOENT || errno == ENOTDIR ? State::kMissing : State::kUnusable;
        return file;
    }
    file.state = State::kUnusable;
    const bool linked = S_ISLNK(link.st_mode);
    if (linked) {
        char* target = realpath(path.c_str(), nullptr);
        if (target == nullptr)
            return file;
        file.path = target;
        free(target);
    }
    file.fd = OpenRegularFile(file.path, flags | O_NOFOLLOW);
    // A link's target that went meanwhile is not made anew: it was never judged.
    if (!file.fd) {
        if (errno == ENOENT && !linked)
            file.state = State::kMissing;
        return file;
    }
    // The link is judged by the file opened, so that a folder on the way swapped meanwhile
    // cannot lead elsewhere.
    if (fstat(file.fd.get(), &file.info) != 0 ||
        (linked && (file.info.st_uid != geteuid() || !InsideHome(RealPathOf(file.fd.get()))))) {
        file.fd.Reset();
        errno = EPERM;
        return file;
    }
    file.state = State::kOpened;
    return file;
}

}  // namespace files
