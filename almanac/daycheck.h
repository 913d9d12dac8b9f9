// The day-file check: every line that no view can show as its writer meant, with what is wrong
// and, when it can be guessed, the line as it would be right.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace almanac {

struct DayLineProblem {
    std::size_t file = 0;   // index into DayFileTable
    int line = 0;           // counted from 1; 0 for the file as a whole
    std::string what;       // Windows-1252, Finnish
    std::string corrected;  // Windows-1252; empty when no right form can be guessed
};

// Where the check says what it found, one line at a time, in file order.
using ProblemSink = std::function<void(DayLineProblem)>;

// Reads up to size bytes of a file from offset into buffer: the number read (0 at the end), none
// on a read error.
using ReadAt =
    std::function<std::optional<std::size_t>(std::uint64_t offset, char* buffer, std::size_t size)>;

// Bytes read at a time; memory stays within a few of these whatever the file holds.
inline constexpr std::size_t kCheckChunk = std::size_t{64} << 10;

// Checks the text of one day file (the file index goes into the findings), read twice in chunks
// of chunkSize: once to learn its encoding and its end, then line by line. Each line gets at most
// one finding, the first of: a Ctrl-Z before the end, a CR that is no line end, text after a
// NUL, a line over 1023 characters, UTF-8 in a file read as Windows-1252, the date out of its
// columns, a date no calendar has, the year field, 00.00. without a weekly or monthly key, the
// two blanks. False when a read failed (the findings so far have been told).
bool CheckDayFileText(std::size_t file, const ReadAt& read, const ProblemSink& sink,
                      std::size_t chunkSize = kCheckChunk);

// The same for bytes in memory.
std::vector<DayLineProblem> CheckDayFileBytes(std::size_t file, std::string_view bytes,
                                              std::size_t chunkSize = kCheckChunk);

// Checks the five day files of folder (an empty folder is the working folder); a missing file
// has nothing to find, one that cannot be read is a finding of line 0.
void CheckDayFiles(std::string_view folder, const ProblemSink& sink);

}  // namespace almanac
