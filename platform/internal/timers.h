// The framework's side of the timers (timers.cpp).
#pragma once

class TWindowsObject;

namespace platform {

// Stops every timer of a window (when it is destroyed).
void KillAllTimers(TWindowsObject* window);

}  // namespace platform
