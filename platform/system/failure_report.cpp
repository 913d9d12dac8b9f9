#include "platform/system/failure_report.h"

#include <unistd.h>

#include <string>

namespace platform {

void ReportFailure(std::string_view what, std::string_view subject, std::string_view why) {
    std::string line = "almiko: ";
    line.append(what).append(": ").append(subject).append(": ").append(why).append("\n");
    // One write, so that the line is not interleaved with another program's output; a failure
    // to write it is ignored: the message box has told the user already.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace platform
