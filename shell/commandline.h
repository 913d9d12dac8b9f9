// The desktop program's command line, almiko [FOLDER]: --help and --version answer in the
// terminal and end the program before any window opens; a usage error does the same with
// status 2. The one operand names the day-file folder.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>

// The exit status when the command line ends the program without a window, else nothing; then
// folder holds the folder named on the line, if any.
std::optional<int> EndsBeforeWindow(std::span<const std::string> args, std::ostream& out,
                                    std::ostream& err, std::optional<std::string>& folder);
