// The help viewer's layout on its own, for the fuzz target that gives it every page the help
// document's check lets through: a page it cannot lay out in time is a hang of the program.
#pragma once

#include <string>

namespace platform {

// Lays the page out in a viewer of the help window's size and draws it, on the display
// $DISPLAY names (opened at the first call; the toolkit ends the process when there is none).
void LayOutHelpPage(const std::string& page);

}  // namespace platform
