// The framework's side of the application object (application.cpp).
#pragma once

namespace platform {

// True once PostQuitMessage has been called: every loop ends.
bool QuitPosted();

}  // namespace platform
