#include "almanac/dayscan_source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "files/read.h"

namespace almanac::dayscan {
namespace {

constexpr std::size_t kPage = 4096;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

AlignedBuffer::~AlignedBuffer() {
    std::free(allocation_);
}

bool AlignedBuffer::Reserve(std::size_t size) {
    if (size <= size_)
        return true;
    std::free(allocation_);
    allocation_ = nullptr;
    data_ = nullptr;
    size_ = 0;
    // malloc with room to align, rather than aligned_alloc: the C library gives a buffer of this
    // size fresh pages from the kernel on every aligned_alloc, and the page faults cost a capped
    // view several times the scan itself; a malloc'd one it keeps and hands out again.
    allocation_ = std::malloc(size + kPage);
    if (allocation_ == nullptr)
        return false;
    const auto address = reinterpret_cast<std::uintptr_t>(allocation_);
    data_ = static_cast<char*>(allocation_) + (kPage - address % kPage) % kPage;
    size_ = size;
    return true;
}

DayFileSource::~DayFileSource() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool DayFileSource::Open(const char* fileName) {
    // Only regular files are read; a FIFO or device cannot hang the open.
    fd_ = files::OpenRegularFile(fileName).Release();
    return fd_ >= 0;
}

std::size_t DayFileSource::ReadRaw(char* dest, std::size_t size) {
    if (atEnd_)
        return 0;
    for (;;) {
        const ssize_t n = ::read(fd_, dest, size);
        if (n > 0) {
            offset_ += n;
            return static_cast<std::size_t>(n);
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A read error ends the file quietly, as the end of the file does.
        atEnd_ = true;
        return 0;
    }
}

std::size_t DayFileSource::Read(char* dest, std::size_t capacity) {
    const bool atStart = offset_ == 0;
    const std::size_t n = ReadRaw(dest, capacity);
    if (!atStart || !std::string_view(dest, n).starts_with(kByteOrderMark) ||
        !RestIsUtf8(dest, dest + n, *this)) {
        return n;
    }
    const std::size_t rest = n - kByteOrderMark.size();
    std::memmove(dest, dest + kByteOrderMark.size(), rest);
    // A first read that held only the mark gives no text yet.
    return rest > 0 ? rest : ReadRaw(dest, capacity);
}

bool DayFileSource::RestOfLineIsUtf8(charset::Utf8Validator& validator) {
    // A Windows-1252 line usually fails at once, and lines are short, so the reads start small.
    std::size_t readSize = 4 << 10;
    off_t offset = offset_;
    while (!atEnd_) {
        // Without the memory the line is not risked as UTF-8.
        if (!lookahead_.Reserve(readSize))
            return false;
        const ssize_t n = ::pread(fd_, lookahead_.data(), readSize, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;  // unreadable: never risk misreading a Windows-1252 line
        if (n == 0)
            break;
        offset += n;
        const char* const end = lookahead_.data() + n;
        const char* const lineEnd = ValidateLine(validator, lookahead_.data(), end);
        if (lineEnd == nullptr)
            return false;
        if (lineEnd < end)
            break;
        readSize = std::min<std::size_t>(readSize * 2, 256 << 10);
    }
    return validator.Complete();
}

}  // namespace almanac::dayscan
