// The one form of the line on standard error that tells a failure, for both programs: the desktop
// program's, which goes with what the user is shown in a window, and each command's of
// almiko-cli. A terminal or the session's log says what failed, on what and why.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// "PROGRAM: WHAT: SUBJECT: WHY\n": who failed ("almiko", or "almiko-cli COMMAND"), what failed
// (Finnish), the command line or path it was about and why (the system's error text, or how a
// program ended). All of it UTF-8.
std::string FailureLine(std::string_view program, std::string_view what, std::string_view subject,
                        std::string_view why);

// Writes the desktop program's failure line ("almiko: ...") to standard error in one write.
void ReportFailure(std::string_view what, std::string_view subject, std::string_view why);

// The system's text for an error number and for a signal, in Finnish (UTF-8) where the system
// has its Finnish texts (the fi_FI.UTF-8 locale), as the program's own messages are; otherwise
// as the system gives it. Error 0 is a failure the system gave no reason for.
std::string SystemErrorText(int error);
std::string SignalText(int signal);

}  // namespace platform
