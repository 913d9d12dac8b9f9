// The day-file check: every line that no view can show as its writer meant, with what is wrong
// and, when it can be guessed, the line as it would be right.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace almanac {

struct DayLineProblem {
    std::size_t file = 0;   // index into DayFileTable
    int line = 0;           // counted from 1
    std::string what;       // Windows-1252, Finnish
    std::string corrected;  // Windows-1252; empty when no right form can be guessed
};

// Checks the bytes of one day file (the file index goes into the findings). Each line gets at
// most one finding, the first of: a Ctrl-Z before the end, UTF-8 in a file read as Windows-1252,
// a line over 1023 characters, the date out of its columns, a date no calendar has, the year
// field, 00.00. without a weekly or monthly key, the two blanks.
std::vector<DayLineProblem> CheckDayFileBytes(std::size_t file, std::string_view bytes);

// Checks the five day files of folder (an empty folder is the working folder); a missing file
// has nothing to find.
std::vector<DayLineProblem> CheckDayFiles(std::string_view folder);

}  // namespace almanac
