// The event loop's watch over the programs WinExec starts (program_watch.cpp).
#pragma once

namespace platform {

// From now on, the event loop collects every started program as soon as it ends.
void WatchProgramsFromEventLoop();

}  // namespace platform
