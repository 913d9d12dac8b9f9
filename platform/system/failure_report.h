// The line on standard error that goes with a failure the user is shown in a window, so that a
// terminal or the session's log says what failed and why.
#pragma once

#include <string_view>

namespace platform {

// Writes "almiko: WHAT: SUBJECT: WHY" as one line: what failed (Finnish), the command line or
// path it was about, and why (the system's error text, or how the program ended).
void ReportFailure(std::string_view what, std::string_view subject, std::string_view why);

}  // namespace platform
