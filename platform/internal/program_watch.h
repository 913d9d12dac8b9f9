// The event loop's watch over the programs WinExec starts (program_watch.cpp).
#pragma once

namespace platform {

// From now on, every program started is polled from the event loop until it has ended.
void WatchProgramsFromEventLoop();

}  // namespace platform
