// The connection to the X server.
#pragma once

#include <string>

namespace platform {

// Connects to the display if that has not happened yet (fonts can be measured from then on) and
// settles the scale factor.
void OpenDisplay();
// The value of an X resource (as xrdb sets them, "Xft.dpi"), or "" when the server has none.
std::string XResource(const char* name, const char* className);
// For the start-up benchmark: waits until the X server has the first frame, writes
// "first-frame NS" (CLOCK_MONOTONIC nanoseconds) to standard error and ends the process.
[[noreturn]] void ReportFirstFrameAndExit();

}  // namespace platform
