// What the program tells the window manager about its windows, and what it asks of it: window
// types and owners, the legacy title, the frame the manager really draws, and the focus.
#pragma once

#include <functional>

class Fl_Window;

namespace platform {

// The frame that the window manager draws around a window, in screen pixels.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// Interns what the descriptions below need (OpenDisplay calls it, before any window is mapped).
void PrepareWindowManager();
// Shows a window (show() maps it) and describes it before the manager can look at it: a dialog is
// of the dialog type, transient for its owner, and offers neither minimise nor maximise (nor close
// unless closable); a main window is a normal window. Sets the legacy title too.
void ShowDescribed(Fl_Window& window, const std::function<void()>& show, Fl_Window* owner,
                   bool dialog, bool closable);
// Writes WM_NAME and WM_ICON_NAME from the window's UTF-8 label in a form that managers which
// read only those properties show right (Latin-1 STRING, else COMPOUND_TEXT); FLTK writes the
// UTF-8 bytes there.
void SetLegacyTitle(Fl_Window& window);
// Gives the keyboard focus to a window of the program again (after a window it opened closed).
void ActivateWindow(Fl_Window& window);
// Whether the X server's input focus is on the window (tests).
bool HoldsInputFocus(Fl_Window& window);
// Asks for an iconified window to be shown again.
void RestoreWindow(Fl_Window& window);

}  // namespace platform
