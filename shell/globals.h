// The texts that the main window, its commands and the edit-files dialog share for the whole
// run. They live here together; everything else belongs to a window.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "almanac/typeddate.h"

namespace globals {

// The day key and the input buffers hold what the input box takes, and the terminator.
inline constexpr std::size_t kKeySize = almanac::kInputLimit + 1;
// "H:MM" and the terminator.
inline constexpr std::size_t kClockSize = 6;

// The active day key: today's date key, a chosen date key or a search word (Windows-1252).
inline char CurrentKey[kKeySize];
// The text of the Show date input box.
inline char DateInput[kKeySize];
// The text of the Search input box.
inline char SearchInput[kKeySize];
// The editor argument of the chosen day file (it begins with a blank).
inline char SelectedFile[kKeySize];
// The editor setting followed by one blank. Held whole: a setting of 79 characters with the
// blank and a file argument is longer than any fixed line would be.
inline std::string EditorCommand;
// The clock as shown, H:MM.
inline char ClockText[kClockSize];
// The folder that every day file is named in (almanac::ChooseDayFolder); empty stands for the
// working folder.
inline std::string DayFolder;

// Copies text into a fixed buffer, cut to what the buffer holds, always terminated.
template <std::size_t N>
void Assign(char (&buffer)[N], std::string_view text) {
    const std::size_t length = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// Back to the state at start: every buffer empty. The program starts that way; tests that
// build several windows in one process call this between them.
inline void Reset() {
    CurrentKey[0] = DateInput[0] = SearchInput[0] = SelectedFile[0] = ClockText[0] = '\0';
    EditorCommand.clear();
    DayFolder.clear();
}

}  // namespace globals
