// The one place that needs FLTK's X11 header (its macros clash with the framework's names).
#include "platform/internal/display.h"

#include <FL/x.H>
#include <time.h>
#include <unistd.h>

#include <string>

namespace platform {

void OpenDisplay() {
    fl_open_display();
}

void ReportFirstFrameAndExit() {
    XSync(fl_display, False);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::string line =
        "first-frame " +
        std::to_string(static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec) + "\n";
    // Nothing else is left to do: the benchmark measures up to here.
    [[maybe_unused]] const ssize_t written = write(2, line.data(), line.size());
    _exit(0);
}

}  // namespace platform
