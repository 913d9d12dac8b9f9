// The line on standard error that goes with a failure the user is shown in a window, so that a
// terminal or the session's log says what failed and why.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes "almiko: WHAT: SUBJECT: WHY" as one line: what failed (Finnish), the command line or
// path it was about, and why (the system's error text, or how the program ended).
void ReportFailure(std::string_view what, std::string_view subject, std::string_view why);

// The system's text for an error number and for a signal, in Finnish (UTF-8) where the system
// has its Finnish texts (the fi_FI.UTF-8 locale), as the program's own messages are; otherwise
// as the system gives it.
std::string SystemErrorText(int error);
std::string SignalText(int signal);

}  // namespace platform
