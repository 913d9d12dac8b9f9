// The day files: the one description every view, export and notification reads.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace almanac {

struct DayFile {
    const char* fileName;  // bare name, opened in the day-file folder
    const char* heading;   // Windows-1252, shown as it stands
    const char* category;  // Windows-1252: the name calendars file the file's events under
    bool usersOwn;         // kept by the user alone: no sample of it comes with the program
};

// The files by what they hold, numbered as they stand in DayFileTable.
enum class DayFileKind : std::size_t {
    NameDays,
    History,
    Birthdays,
    Reminders,
    WordOfDay,
    Holidays
};

// The five files of old in their scan order (name days, history, birthdays, reminders, word of
// the day), then the holidays and flag days that came later: the five keep the numbers they
// always had, and the order a view shows the files in is kEveryDayFile's.
extern const std::array<DayFile, 6> DayFileTable;

constexpr std::size_t IndexOf(DayFileKind kind) {
    return static_cast<std::size_t>(kind);
}

// Every file, in the order a view shows them: what a view or an export reads unless it is told
// otherwise. The holidays and flag days come first; without their file, a view is the five
// files' view as it always was.
inline constexpr std::array<std::size_t, 6> kEveryDayFile = {
    IndexOf(DayFileKind::Holidays),  IndexOf(DayFileKind::NameDays),
    IndexOf(DayFileKind::History),   IndexOf(DayFileKind::Birthdays),
    IndexOf(DayFileKind::Reminders), IndexOf(DayFileKind::WordOfDay)};

inline const DayFile& DayFileOf(DayFileKind kind) {
    return DayFileTable[IndexOf(kind)];
}

// The editor's argument for the file: a blank and the bare name.
std::string EditorArgument(const DayFile& file);

// The index of the file named by its name or its extension, in any letter case ("MUI",
// "ALMIKO.mui"); none for another name.
std::optional<std::size_t> FindDayFile(std::string_view name);

// The files of a comma-separated list of names or extensions ("MUI,SYN"), in the order a view
// shows them (kEveryDayFile), each once. None when the list is empty or names another file; unknown
// then holds that name.
std::optional<std::vector<std::size_t>> ParseDayFileList(std::string_view list,
                                                         std::string* unknown = nullptr);

}  // namespace almanac
