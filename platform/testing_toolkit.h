// The toolkit-level half of the testing library, for the platform's own tests, which drive the
// FLTK widgets directly: events as the X server delivers them.
#pragma once

#include <FL/Enumerations.H>

#include <string>

class Fl_Widget;
class Fl_Window;

namespace platform {

// A mouse press and release over the window at x, y (the window's own pixels).
void SendClick(Fl_Window* window, int x, int y, int button = FL_LEFT_MOUSE);
// Clicks the middle of a widget.
void ClickWidget(Fl_Widget* widget, int button = FL_LEFT_MOUSE);
// A key press: its keysym, the text it types and the modifiers.
void SendKey(Fl_Window* window, int keysym, const std::string& text = "", int state = 0);
// Types UTF-8 text one character at a time, each as the key that types it.
void SendText(Fl_Window* window, const std::string& utf8);

}  // namespace platform
