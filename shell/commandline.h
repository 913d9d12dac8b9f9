// The desktop program's command line, almiko [FOLDER]: --help and --version answer in the
// terminal and end the program before any window opens; a usage error does the same with
// status 2. The one operand names the day-file folder.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>

// Where the window's day files are to come from, as the command line says.
struct DayFolderRequest {
    std::optional<std::string> folder;  // the folder named on the line
    bool userFolder = false;  // --user-folder: the user's own folder, as the menu starts it
};

// The exit status when the command line ends the program without a window, else nothing; then
// request holds what the line asked for.
std::optional<int> EndsBeforeWindow(std::span<const std::string> args, std::ostream& out,
                                    std::ostream& err, DayFolderRequest& request);
