// What import takes from a contacts file (vCard) or a calendar file (iCalendar): each birthday
// and each all-day event that a day-file line can hold, as the parts of that line, and what
// cannot be one, named with the reason. Nothing here reads or writes a file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "almanac/dayfiles.h"

namespace calendar {

// One line to add, in UTF-8, and the day file it belongs in unless the user chooses another.
struct ImportEntry {
    almanac::DayFileKind file;
    std::string date;  // columns 1–6: dd.mm. or 00.00.
    std::string year;  // columns 7–10: the year (0000 for none), VVVd or KKdd
    std::string text;  // from column 13: one line, no control character
};

struct ImportFound {
    std::vector<ImportEntry> entries;
    std::vector<std::string> skipped;  // one message line each, UTF-8
    int withoutBirthday = 0;           // contacts that give no birthday at all
};

// Contact and calendar files are text of a few megabytes at most; a larger one is refused.
inline constexpr std::size_t kMaxImportBytes = std::size_t{64} << 20;

// The entries of a contacts or calendar file as its bytes stand (UTF-8, or an old export in the
// Windows code page); none when it is neither.
std::optional<ImportFound> ReadImportFile(std::string input);

// The whole day-file line of an entry.
std::string DayLineOf(const ImportEntry& entry);

// Breaks every physical line longer than width bytes with folds (a line break and a blank)
// that a reader joins again, so that an iCalendar reader that is slow on long lines never
// sees one. The content stays the same to any reader that unfolds.
std::string FoldedLongLines(std::string_view text, std::size_t width);

}  // namespace calendar
