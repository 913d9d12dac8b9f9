/*
 * Closes the held descriptor at most once, with -1 meaning none held.
 */
#include "files/descriptor.h"

#include <unistd.h>

namespace files {

void Descriptor::Reset(int fd) {
    if (fd_ >= 0)
        close(fd_);
    fd_ = fd;
}

bool Descriptor::Close() {
    return fd_ < 0 || close(std::exchange(fd_, -1)) == 0;
}

}  // namespace files
