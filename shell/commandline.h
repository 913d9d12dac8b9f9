// The desktop program's command line: --help and --version answer in the terminal and end the
// program before any window opens; a usage error does the same with status 2.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>

// The exit status when the command line ends the program without a window, else nothing.
std::optional<int> EndsBeforeWindow(std::span<const std::string> args, std::ostream& out,
                                    std::ostream& err);
