// The framework's side of the help viewer (help.cpp).
#pragma once

#include <string>
#include <vector>

class Fl_Window;

namespace platform {

// Closes the help viewer, if it is open.
void CloseHelpViewer();
// Whether the help viewer is on screen; text receives the document it shows (for tests).
bool HelpViewerShown(std::string* text);
// The help viewer's position and size on the screen; false when it is not shown (tests).
bool HelpViewerBox(int& x, int& y, int& w, int& h);
// How far the shown document reaches past the viewer's right edge, in pixels (tests).
int HelpViewerOverhang();
// The help viewer's window, or nullptr (tests).
Fl_Window* HelpViewerWindow();
// The help viewer's window as drawn, three bytes (red, green, blue) a pixel, row by row; false
// when it is not shown (tests).
bool HelpViewerPixels(std::vector<unsigned char>& rgb, int& w, int& h);

}  // namespace platform
