// The services the shell calls by their Windows names: message boxes, timers, cursors, icons,
// window rectangles and texts, edit-control messages, upper-casing and the help viewer.
// Every text is Windows-1252.
#pragma once

#include <cstddef>
#include <functional>

#include "system/started_programs.h"
#include "platform/wintypes.h"

// A modal message box centred on its owner (or on the screen without one): text, caption,
// MB_OK or MB_YESNO with MB_ICONINFORMATION, MB_ICONQUESTION or no icon. Returns IDOK, IDYES
// or IDNO (Escape and the window manager's close answer IDOK or IDNO). Timers keep firing.
int MessageBox(HWND owner, const char* text, const char* caption, unsigned type);

// Starts timer id of window: WM_TIMER with WParam = id every elapseMs milliseconds, through
// the window's message table. A second call with the same id restarts it. Returns id, or 0
// when the timer cannot be started. Ticks never pile up: a late tick is not repeated.
unsigned SetTimer(HWND window, unsigned id, unsigned elapseMs, std::nullptr_t timerProc);
// Stops timer id of window; false when there was no such timer.
bool KillTimer(HWND window, unsigned id);

// A standard cursor (instance nullptr, IDC_ARROW or IDC_WAIT), or nullptr.
HCURSOR LoadCursor(HINSTANCE instance, int cursorId);
// Shows the cursor over every window of the program at once; returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);

// The icon resource of that number, or nullptr.
HICON LoadIcon(HINSTANCE instance, int iconId);

// The desktop: GetWindowRect gives the screen's rectangle for it.
HWND GetDesktopWindow();
// The window's rectangle in screen pixels (the screen for the desktop); false without a window.
bool GetWindowRect(HWND window, RECT* rect);

// The client area of a main window below its menu bar, from 0, 0, in the program's own pixels;
// false without a window.
bool GetClientRect(HWND window, RECT* rect);
// Moves a control to x, y of its window's client area (below the menu bar) and sizes it width by
// height, in the program's own pixels; false for anything but a control on a window.
bool MoveWindow(HWND window, int x, int y, int width, int height, bool repaint);

// Sets a window's caption or a control's text.
bool SetWindowText(HWND window, const char* text);
// Copies a window's caption or a control's text (at most size - 1 characters and the NUL);
// returns its length.
int GetWindowText(HWND window, char* buffer, int size);
// The control with this id in a window or dialog, or nullptr.
HWND GetDlgItem(HWND window, int id);
// Sends a control message: EM_SETREADONLY (wParam TRUE / FALSE) and EM_GETSEL (answers
// MAKELONG(start, end); TEdit::GetSelection gives positions beyond 65535). Others answer 0.
LRESULT SendDlgItemMessage(HWND window, int id, unsigned message, WPARAM wParam, LPARAM lParam);

// Upper-cases a Windows-1252 text in place (ä becomes Ä) and returns it.
char* AnsiUpper(char* text);

// The help viewer: HELP_INDEX opens the help document (an HTML file of that name, looked for in
// the current directory, then in the installed data directory, then in ../share/almiko next to
// the program) at its top; HELP_QUIT closes it. False when the document cannot be found; the
// viewer then says so. helpFile is a path as the file system has it, byte for byte, not a text
// of the program's character set.
bool WinHelp(HWND owner, const char* helpFile, unsigned command, unsigned long data);
// Adds a directory to look in for help documents before the installed one (tests, tools).
void SetHelpDirectory(const char* directory);

namespace platform {

// Calls handler from the event loop each time a program that WinExec started ends with a failure
// within its first seconds (platform::kStartWatchMs), with its command line and how it ended; an
// empty handler for none. Whatever is started is collected as soon as it ends, with a handler or
// without, while the event loop runs.
void SetStartFailureHandler(std::function<void(const StartFailure& failure)> handler);

}  // namespace platform
