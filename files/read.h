// Reading files that someone else may have put in place: only regular files are read, and
// nothing (a FIFO, a device, a file growing without end) can make a reader wait or fill memory.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>

#include "files/descriptor.h"

namespace files {

// Opens path for reading (or with O_RDWR, O_NOFOLLOW added in flags) when it is a regular file,
// for reading it in a stream. A name that is not a regular file is not even opened, since
// opening some devices does something; the open itself cannot wait on a FIFO put there
// meanwhile (O_NONBLOCK, cleared again once the file is known to be regular). The descriptor
// is closed on exec and never becomes a controlling terminal. An empty descriptor on failure,
// errno telling why: ENOENT or ENOTDIR when nothing is there, EINVAL when it is no regular file.
Descriptor OpenRegularFile(const std::string& path, int flags = 0);

// The first bytes of an open file, read from its start and at most limit of them; cut says that
// the file goes on after them. Read to the end, not to the size fstat gives: the file may be
// growing. Nothing when a read fails.
struct FileStart {
    std::string bytes;
    bool cut = false;
};
std::optional<FileStart> ReadStart(int fd, std::size_t limit);

// OpenRegularFile and ReadStart in one.
std::optional<FileStart> ReadRegularFile(const std::string& path, std::size_t limit);

// A file of the user's that a program writes in place (a settings file, a day file), opened by
// OpenUsersFile.
struct UsersFile {
    enum class State { kMissing, kOpened, kUnusable };
    State state = State::kMissing;
    Descriptor fd;
    std::string path;  // where the file really is: a link's target
    struct stat info {};
};

// Opens such a file with flags added to the safe ones (OpenRegularFile). A symbolic link is
// followed only to a regular file of the user running the program inside that user's home
// folder: a link planted to another file (/etc/passwd for root) must not make the program read
// or rewrite it. A dangling link is unusable, so that writing does not create a file somewhere
// else; kMissing means nothing at all is at the path.
UsersFile OpenUsersFile(const std::string& path, int flags);

}  // namespace files
