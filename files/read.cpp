#include "files/read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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

}  // namespace files
