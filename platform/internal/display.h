// The connection to the X server (display.cpp, the one file that includes FLTK's X11 header).
#pragma once

namespace platform {

// Connects to the display if that has not happened yet (fonts can be measured from then on).
void OpenDisplay();
// For the start-up benchmark: waits until the X server has the first frame, writes
// "first-frame NS" (CLOCK_MONOTONIC nanoseconds) to standard error and ends the process.
[[noreturn]] void ReportFirstFrameAndExit();

}  // namespace platform
