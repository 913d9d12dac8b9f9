// Generated day files for the benchmarks: lines like the ones users keep, in Windows-1252 (or
// UTF-8) with CR LF line ends and some ä and ö, and with one day left out so that a view of that
// day reads the whole file without reaching the 8000-character limit.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

struct DayFileRecipe {
    std::size_t bytes = 1 << 20;
    unsigned seed = 1;
    // No line carries this date, weekday key or monthly key.
    int skipDay = 29;
    int skipMonth = 2;
    int skipWeekday = 4;
    // A word put into a few lines, spread over the file, for searches that find something.
    std::string plantedWord = "Zeppelin";
    int plantedCount = 20;
    bool crlf = true;
    // Without line feeds the file is one line of the given size, its entries parted by blanks.
    bool lineFeeds = true;
    // Each line in UTF-8 rather than Windows-1252 (the size counts the UTF-8 bytes).
    bool utf8 = false;
};

// The file's content; false when it cannot be written.
bool WriteDayFile(const std::string& path, const DayFileRecipe& recipe);

}  // namespace bench
