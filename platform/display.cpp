// The connection to the X server and what its resources say.
#include "platform/internal/display.h"

#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/Xresource.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/internal/scale.h"
#include "platform/internal/window_manager.h"

namespace platform {

namespace {

// The one line said in place of the toolkit's English "Can't open display", which would end the
// program: which display could not be had, and what works without one.
[[noreturn]] void NoDisplay() {
    const char* name = std::getenv("DISPLAY");
    const std::string line =
        std::string("almiko: ") +
        (name == nullptr || *name == '\0'
             ? "näyttöä ei ole (DISPLAY puuttuu)"
             : std::string("näyttöön ") + XDisplayName(nullptr) + " ei saatu yhteyttä") +
        "; päätteessä samat näkymät näyttää almiko-cli (almiko-cli today)\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
    std::exit(1);
}

}  // namespace

void OpenDisplay() {
    if (fl_display == nullptr) {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            NoDisplay();
        fl_open_display(display);
    }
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
