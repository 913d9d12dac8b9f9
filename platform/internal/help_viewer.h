// The framework's side of the help viewer (help.cpp).
#pragma once

#include <string>

namespace platform {

// Closes the help viewer, if it is open.
void CloseHelpViewer();
// Whether the help viewer is on screen; text receives the document it shows (for tests).
bool HelpViewerShown(std::string* text);

}  // namespace platform
