#include "system/failure_report.h"

#include <locale.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace platform {

std::string FailureLine(std::string_view program, std::string_view what, std::string_view subject,
                        std::string_view why) {
    std::string line(program);
    line.append(": ").append(what).append(": ").append(subject).append(": ").append(why);
    return line + "\n";
}

void ReportFailure(std::string_view what, std::string_view subject, std::string_view why) {
    const std::string line = FailureLine("almiko", what, subject, why);
    // One write, so that the line is not interleaved with another program's output; a failure
    // to write it is ignored: the message box has told the user already.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
}

namespace {

// Runs text() with this thread's messages and characters Finnish where the system has them;
// the program's own locale is left as it is.
template <typename Text>
std::string InFinnish(Text text) {
    const locale_t finnish =
        newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "fi_FI.UTF-8", static_cast<locale_t>(nullptr));
    if (finnish == static_cast<locale_t>(nullptr))
        return text();
    const locale_t previous = uselocale(finnish);
    std::string result = text();
    uselocale(previous);
    freelocale(finnish);
    return result;
}

}  // namespace

std::string SystemErrorText(int error) {
    if (error == 0)
        return "syy ei tiedossa";
    return InFinnish([error] { return std::string(std::strerror(error)); });
}

std::string SignalText(int signal) {
    return InFinnish([signal] {
        const char* name = strsignal(signal);
        return name != nullptr ? std::string(name) : std::string();
    });
}

}  // namespace platform
