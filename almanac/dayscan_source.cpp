#include "almanac/dayscan_source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "charset/charset.h"
#include "files/read.h"

namespace almanac::dayscan {
namespace {

constexpr std::size_t kPage = 4096;
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
constexpr unsigned char kCtrlZByte = 0x1A;

std::uint64_t Load64(const unsigned char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Position of the first byte that is not ASCII or is a Ctrl-Z, or length.
std::size_t FindNonAsciiOrCtrlZ(const unsigned char* p, std::size_t length) {
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        const std::uint64_t word = Load64(p + i);
        const std::uint64_t z = word ^ (kOnes * kCtrlZByte);
        if (((z - kOnes) & ~z & kHighBits) != 0 || (word & kHighBits) != 0)
            break;
    }
    while (i < length && p[i] < 0x80 && p[i] != kCtrlZByte) ++i;
    return i;
}

std::size_t SkipAscii(const unsigned char* p, std::size_t from, std::size_t length) {
    std::size_t i = from;
    while (i + 8 <= length && (Load64(p + i) & kHighBits) == 0) i += 8;
    while (i < length && p[i] < 0x80) ++i;
    return i;
}

}  // namespace

AlignedBuffer::~AlignedBuffer() {
    std::free(data_);
}

bool AlignedBuffer::Reserve(std::size_t size) {
    if (size <= size_)
        return true;
    std::free(data_);
    size_ = 0;
    const std::size_t rounded = (size + kPage - 1) / kPage * kPage;
    data_ = static_cast<char*>(std::aligned_alloc(kPage, rounded));
    if (data_ == nullptr)
        return false;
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

std::size_t DayFileSource::EndWithoutMemory() {
    // Without the conversion buffer the file cannot be read right: it ends here, like a file
    // whose reading fails.
    atEnd_ = true;
    return 0;
}

std::size_t DayFileSource::Read(char* dest, std::size_t capacity) {
    switch (mode_) {
        case Mode::Windows1252:
            return ReadRaw(dest, capacity);
        case Mode::Utf8:
            return ReadConverted(dest, capacity);
        case Mode::Undecided:
            break;
    }
    return ReadUndecided(dest, capacity);
}

std::size_t DayFileSource::ReadUndecided(char* dest, std::size_t capacity) {
    const off_t chunkOffset = offset_;
    const std::size_t n = ReadRaw(dest, capacity);
    if (n == 0)
        return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(dest);
    const std::size_t first = FindNonAsciiOrCtrlZ(bytes, n);
    if (first == n)
        return n;
    if (bytes[first] == kCtrlZByte) {
        // The text ends at the Ctrl-Z and all of it is ASCII: either reading gives the same.
        mode_ = Mode::Windows1252;
        return n;
    }
    char* raw = Raw(capacity);
    if (raw == nullptr)
        return EndWithoutMemory();
    if (!RestIsUtf8(chunkOffset + static_cast<off_t>(first), capacity)) {
        mode_ = Mode::Windows1252;
        return n;
    }
    mode_ = Mode::Utf8;
    atFileStart_ = chunkOffset + static_cast<off_t>(first) == 0;
    std::memcpy(raw, dest + first, n - first);
    const std::size_t converted =
        first + Convert(reinterpret_cast<const unsigned char*>(raw), n - first, dest + first);
    // A chunk that held only a byte-order mark or the start of a sequence gives no text yet.
    return converted > 0 ? converted : ReadConverted(dest, capacity);
}

std::size_t DayFileSource::ReadConverted(char* dest, std::size_t capacity) {
    // The conversion of one read can be longer by the bytes of a broken sequence carried over.
    const std::size_t rawSize = capacity - 4;
    char* raw = Raw(rawSize);
    if (raw == nullptr)
        return EndWithoutMemory();
    for (;;) {
        const std::size_t n = ReadRaw(raw, rawSize);
        if (n == 0)
            return FlushOpenSequence(dest);
        const std::size_t converted = Convert(reinterpret_cast<const unsigned char*>(raw), n, dest);
        if (converted > 0)
            return converted;
    }
}

char* DayFileSource::Raw(std::size_t size) {
    return raw_.Reserve(size) ? raw_.data() : nullptr;
}

bool DayFileSource::RestIsUtf8(off_t from, std::size_t bufferSize) {
    char* buffer = Raw(bufferSize);
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer);
    charset::Utf8Validator validator;
    off_t offset = from;
    // A Windows-1252 file usually fails within its first line, so the reads start small.
    std::size_t readSize = std::min<std::size_t>(bufferSize, 16 << 10);
    for (;;) {
        const ssize_t n = ::pread(fd_, buffer, readSize, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;  // unreadable: never risk misreading a Windows-1252 file
        if (n == 0)
            return validator.Complete();
        offset += n;
        // Only the text before a Ctrl-Z is the file's text.
        const void* ctrlZ = std::memchr(buffer, kCtrlZByte, static_cast<std::size_t>(n));
        const std::size_t limit =
            ctrlZ != nullptr ? static_cast<std::size_t>(static_cast<const char*>(ctrlZ) - buffer)
                             : static_cast<std::size_t>(n);
        std::size_t i = 0;
        while (i < limit) {
            if (validator.Complete()) {
                i = SkipAscii(bytes, i, limit);
                if (i == limit)
                    break;
            }
            std::size_t j = i;
            while (j < limit && bytes[j] >= 0x80) ++j;
            if (j == i)
                j = i + 1;  // an ASCII byte inside an open sequence
            if (!validator.Feed(std::string_view(buffer + i, j - i)))
                return false;
            i = j;
        }
        if (ctrlZ != nullptr)
            return validator.Complete();
        readSize = std::min(bufferSize, readSize * 2);
    }
}

void DayFileSource::Emit(char32_t codePoint, char*& out) {
    const bool byteOrderMark = atFileStart_ && codePoint == 0xFEFF;
    atFileStart_ = false;
    if (byteOrderMark)
        return;
    const int byte =
        codePoint == charset::Utf8Decoder::kMalformed ? -1 : charset::ByteFor1252(codePoint);
    *out++ = byte < 0 ? '?' : static_cast<char>(byte);
}

std::size_t DayFileSource::Convert(const unsigned char* in, std::size_t length, char* out) {
    char* const start = out;
    const auto emit = [this, &out](char32_t codePoint) { Emit(codePoint, out); };
    std::size_t i = 0;
    while (i < length) {
        if (!decoder_.Open() && in[i] < 0x80) {
            // Runs of ASCII, most of any day file, are copied as they are.
            const std::size_t end = SkipAscii(in, i, length);
            std::memcpy(out, in + i, end - i);
            out += end - i;
            i = end;
            atFileStart_ = false;
            continue;
        }
        decoder_.Feed(in[i++], emit);
    }
    return static_cast<std::size_t>(out - start);
}

std::size_t DayFileSource::FlushOpenSequence(char* out) {
    char* const start = out;
    decoder_.Finish([this, &out](char32_t codePoint) { Emit(codePoint, out); });
    return static_cast<std::size_t>(out - start);
}

}  // namespace almanac::dayscan
