// The text of one day file, handed out chunk by chunk in Windows-1252.
//
// Whether a file is UTF-8 depends on all of it, yet memory must not grow with the file, and no
// line may be delivered before the reading is settled. So the source reads optimistically while
// the bytes are ASCII (the same text either way); at the first other byte it checks the rest of
// the file with positioned reads and from then on hands out either the bytes as they are or their
// conversion. A Windows-1252 file with an ä fails that check at once.
#pragma once

#include <sys/types.h>

#include <cstddef>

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
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

class DayFileSource {
  public:
    DayFileSource() = default;
    ~DayFileSource();
    DayFileSource(const DayFileSource&) = delete;
    DayFileSource& operator=(const DayFileSource&) = delete;

    // False when the file is missing, cannot be read or is not a regular file.
    bool Open(const char* fileName);

    // Reads the next text into dest, at most capacity bytes (capacity of at least 16). Returns
    // the number of bytes, 0 at the end of the file or after a read error.
    std::size_t Read(char* dest, std::size_t capacity);

    // True once the file is known to be UTF-8 (tests look at it).
    bool ReadsUtf8() const { return mode_ == Mode::Utf8; }

  private:
    enum class Mode { Undecided, Windows1252, Utf8 };

    std::size_t ReadRaw(char* dest, std::size_t size);
    std::size_t ReadUndecided(char* dest, std::size_t capacity);
    std::size_t ReadConverted(char* dest, std::size_t capacity);
    bool RestIsUtf8(off_t from, std::size_t bufferSize);
    char* Raw(std::size_t size);
    std::size_t EndWithoutMemory();

    // Converts valid UTF-8 to 1252, carrying an open sequence over to the next call. A broken
    // sequence (the file changed under us) becomes '?' per byte, as charset::Utf8To1252 does.
    std::size_t Convert(const unsigned char* in, std::size_t length, char* out);
    std::size_t FlushOpenSequence(char* out);
    void Emit(char32_t codePoint, char*& out);

    int fd_ = -1;
    Mode mode_ = Mode::Undecided;
    off_t offset_ = 0;  // file offset of the next read(2)
    bool atEnd_ = false;
    AlignedBuffer raw_;

    charset::Utf8Decoder decoder_;
    bool atFileStart_ = true;  // a byte-order mark is skipped only as the first character
};

}  // namespace almanac::dayscan
