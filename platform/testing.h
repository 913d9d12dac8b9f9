// The platform's testing library (platform_testing): drives the real windows in-process as a
// user would (clicks, keys, typed text, actions from inside a modal loop, waiting for a state),
// for the tests of the platform and of the shell, which see no toolkit header. Not linked into
// the program.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/test_seams.h"
#include "platform/wintypes.h"

namespace platform {

// Clicks the control with this id of a window or dialog with the left button, through the
// toolkit's events as a user's click; false when there is no such control on screen.
bool PressButton(TWindowsObject* window, int id);
// A mouse press and release at x, y of a window's client area (the controls' coordinates, below
// the menu bar); button 1 is the left, 2 the middle, 3 the right one.
void ClickForTesting(HWND window, int x, int y, int button);
// Types UTF-8 text into whatever has the keyboard focus, one key at a time.
void TypeForTesting(const char* utf8);
// Presses a key (an X keysym: 0xFF0D Return, 0x20 space) where the keyboard focus is, as the
// X server delivers a press or a repeat of a held key: no release follows.
void PressKeyForTesting(unsigned keysym);
// True when the window (a main window or dialog) has the keyboard focus: the X server's input
// focus and, inside it, the toolkit's.
bool HasKeyboardFocus(HWND window);

// Runs action once from the event loop after seconds (inside whatever modal loop runs then).
void RunLater(double seconds, std::function<void()> action);
// Drops the actions that have not run yet (at the end of a test).
void CancelRunLaterForTesting();
// Runs action from the event loop every seconds for the rest of the process (a watch that
// outlives each test, unlike RunLater's actions).
void RunEveryForTesting(double seconds, std::function<void()> action);
// Runs the event loop until done() or the time is up; false on time-out.
bool WaitFor(const std::function<bool()>& done, double seconds = 5.0);
// Lets pending events and redraws happen.
void Settle();

// Scales the windows made from now on by this factor (1 is the program's own size), in place of
// the one the screen's density gives.
void UseScaleForTesting(double scale);

// The class name a window was made with ("WAlmikoCls"); its X11 class is the program's.
std::string WindowClassOf(HWND window);
// A control's rectangle in its window's client coordinates (below the menu bar), in the
// program's own pixels (as laid out, before scaling).
RECT ClientRectOf(HWND control);

// A control's rectangle in its window's client coordinates (below the menu bar), in screen
// pixels: what the scale made of the layout.
RECT ScreenRectOf(HWND control);
// Gives a main window's client area (below the menu bar) this size in the program's own pixels,
// as the window manager does when the user drags the frame, and lets the window follow.
void ResizeForTesting(HWND window, int width, int height);
// The smallest client area (below the menu bar) that the window asks the window manager to allow
// (its X11 size hints) as 0, 0, width, height in the program's own pixels; all 0 when it asks for
// none.
RECT MinimumClientRectOf(HWND window);

// The first line on show in a multi-line edit (1 at the top) and the first column, in pixels;
// 0 for anything else.
int TopLineOf(HWND edit);
int HorizontalScrollOf(HWND edit);
// Scrolls a multi-line edit, as its scroll bars do, to show line topLine first and to start
// horizontal pixels to the right.
void ScrollForTesting(HWND edit, int topLine, int horizontal);

// Picks an item of a main window's menu bar by its path of labels ("&Etsi/Etsi &Sana", 1252);
// false when there is no such item.
bool PickMenuItem(HWND window, const char* path1252);
// The window manager's close request for a window.
void CloseFromWindowManager(HWND window);
// The widths of the icon pictures a main window offers its window manager.
std::vector<int> IconSizesOf(HWND window);
// True while the window is on screen.
bool IsShown(HWND window);
// True while the help viewer is on screen.
bool HelpViewerIsShown();
// The document the help viewer shows (UTF-8), empty when it is not on screen.
std::string HelpViewerDocument();
// How far the help viewer's document reaches past its right edge, in pixels: 0 when every line
// fits.
int HelpViewerOverhang();

}  // namespace platform
