// Seams for the in-process tests of the shell, which drive real windows without including
// toolkit headers: failing the timer, watching and answering message boxes, finding the running
// dialog, pressing buttons and clicking as the mouse would. Not for the program itself.
#pragma once

#include <functional>
#include <string>

#include "platform/wintypes.h"

namespace platform {

// While set, SetTimer fails (returns 0), as when Windows has no timer left.
void FailSetTimerForTesting(bool fail);

// Called at the start of every MessageBox with its 1252 text, caption and type bits; an empty
// function stops the watching.
void ObserveMessageBoxesForTesting(
    std::function<void(const char* text, const char* caption, unsigned type)> observer);

// The innermost message box on screen.
struct TMessageBoxSeen {
    std::string text;     // Windows-1252, as passed to MessageBox
    std::string caption;  // Windows-1252
    unsigned type = 0;
};
// True while a message box is open; seen receives what it shows.
bool ActiveMessageBox(TMessageBoxSeen& seen);
// Presses the innermost message box's button for IDOK, IDYES or IDNO; false without such a
// box or button.
bool AnswerMessageBox(int idButton);

// The innermost dialog running modally (TInputDialog or another TDialog), or nullptr.
TWindowsObject* ActiveModalDialog();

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

// Scales the windows made from now on by this factor (1 is the program's own size), in place of
// the one the screen's density gives.
void UseScaleForTesting(double scale);

// The class name a window was made with ("WAlmikoCls"); its X11 class is the program's.
std::string WindowClassOf(HWND window);
// A control's rectangle in its window's client coordinates (below the menu bar), in the
// program's own pixels (as laid out, before scaling).
RECT ClientRectOf(HWND control);

}  // namespace platform
