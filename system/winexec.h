// Starting a program from a command line, under the Windows name the shell calls, and keeping
// watch on what was started.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "system/show_commands.h"
#include "system/started_programs.h"

// Starts the program that `commandLine` names, with its arguments (split by
// platform::SplitCommandLine: no shell, so nothing in a setting or a file name can run a second
// command), in a session of its own, standard input from /dev/null, without waiting for it.
// Returns 33 when the program is running, and a value below 32 when it cannot be started:
// 2 not found (or an empty command line), 3 a directory on its path is missing, 5 not
// executable, 11 not a program, 0 for a lack of resources. `show` is accepted for the Windows
// signature and otherwise unused.
//
// A program named notepad.exe or notepad (in any letter case, also behind a Windows path such as
// C:\WINDOWS\NOTEPAD.EXE) that does not exist means the desktop's text editor
// (platform::StartDesktopEditor): Notepad's switches (/A, /W, /P) are dropped and the rest of
// the line is the file, as Notepad takes it; 2 when no editor can be found.
//
// What is started stays a child of ours until it ends; ReapStartedPrograms collects it.
unsigned WinExec(const char* commandLine, unsigned show);

namespace platform {

// Splits a command line into words. Blanks (space, tab) separate words; a double quote starts
// or ends a quoted part, in which blanks are kept; inside a quoted part two double quotes stand
// for one literal quote. A quote left open runs to the end of the line. A quoted part makes a
// word even when empty ("" gives an empty argument). Backslashes, '$', '*', ';', '|' and every
// other character are taken literally.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Why the last WinExec that answered below 32 could not start its program: the system's error
// text, or (in Finnish) that the command line was empty, or why no desktop editor could start
// (none found, or the desktop's needs a terminal and none is installed).
const std::string& LastStartError();

}  // namespace platform
