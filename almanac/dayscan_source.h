// The bytes of one day file, handed out chunk by chunk as they stand, and the lookahead that
// settles the encoding of a line that goes on past what has been read.
//
// A byte-order mark that begins the file is skipped when the first line is read as UTF-8; in a
// first line that is Windows-1252 it is three characters of the line.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include "almanac/dayscan_pieces.h"
#include "charset/charset.h"

namespace almanac::dayscan {

// A heap buffer on a page boundary: reads into a buffer off a page boundary are several times
// slower.
class AlignedBuffer {
  public:
    AlignedBuffer() = default;
    ~AlignedBuffer();
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;

    // Makes room for at least size bytes, dropping the contents when it must grow. False when
    // the memory cannot be had.
    bool Reserve(std::size_t size);
    char* data() const { return data_; }
    std::size_t size() const { return size_; }

  private:
    void* allocation_ = nullptr;
    char* data_ = nullptr;  // the first page boundary in it
    std::size_t size_ = 0;
};

class DayFileSource : public LineLookahead {
  public:
    DayFileSource() = default;
    ~DayFileSource() override;
    DayFileSource(const DayFileSource&) = delete;
    DayFileSource& operator=(const DayFileSource&) = delete;

    // False when the file is missing, cannot be read or is not a regular file.
    bool Open(const char* fileName);

    // Reads the next bytes into dest, at most capacity bytes (capacity of at least 16). Returns
    // the number of bytes, 0 at the end of the file or after a read error.
    std::size_t Read(char* dest, std::size_t capacity);

    // Reads on from the end of what Read has handed out, without moving it.
    bool RestOfLineIsUtf8(charset::Utf8Validator& validator) override;

  private:
    std::size_t ReadRaw(char* dest, std::size_t size);

    int fd_ = -1;
    off_t offset_ = 0;  // file offset of the next read(2)
    bool atEnd_ = false;
    AlignedBuffer lookahead_;
};

}  // namespace almanac::dayscan
