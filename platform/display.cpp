// The connection to the X server and what its resources say.
#include "platform/internal/display.h"

#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/Xresource.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/internal/scale.h"
#include "platform/internal/window_manager.h"

namespace platform {

void OpenDisplay() {
    fl_open_display();
    // A held key repeats as presses alone and is let go once, as the desktop's own toolkits ask
    // the server for. Otherwise every repeat comes as a release and a press, and on a busy machine
    // the two can reach us apart, so that a held Space seems let go and presses its button early.
    XkbSetDetectableAutoRepeat(fl_display, True, nullptr);
    Scale();
    PrepareWindowManager();
}

std::string XResource(const char* name, const char* className) {
    fl_open_display();
    const char* resources = XResourceManagerString(fl_display);
    if (resources == nullptr)
        return {};
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (database == nullptr)
        return {};
    std::string value;
    char* type = nullptr;
    XrmValue found{};
    if (XrmGetResource(database, name, className, &type, &found) && found.addr != nullptr)
        value.assign(found.addr, strnlen(found.addr, found.size));
    XrmDestroyDatabase(database);
    return value;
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
