// The handles, message numbers and constants under which the shell talks to the platform layer.
// The names and numbers are the ones the program was designed with; the handles are our own
// typed pointers, so that no shell code needs a cast.
#pragma once

#include <cstdint>

#include "system/show_commands.h"  // SW_HIDE, SW_SHOWNORMAL, SW_SHOW

class TWindowsObject;
struct TResourceTable;
struct TIconResource;
struct TCursorShape;

// A window or control: the framework object itself (nullptr before it is created).
using HWND = TWindowsObject*;
// The program's resources (menus, dialog templates, icons); the "instance handle".
using HINSTANCE = const TResourceTable*;
// An icon of the resource table, or nullptr.
using HICON = const TIconResource*;
// A standard cursor shape, or nullptr.
using HCURSOR = const TCursorShape*;
using WPARAM = unsigned;
using LPARAM = long;
using LRESULT = long;

inline constexpr int FALSE = 0;
inline constexpr int TRUE = 1;

// A rectangle in screen or client pixels; right and bottom lie just outside it.
struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Two 16-bit halves packed into one message parameter (coordinates, selection ends).
inline constexpr long MAKELONG(unsigned low, unsigned high) {
    return static_cast<long>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
// The low 16 bits of a packed parameter.
inline constexpr unsigned LOWORD(long value) {
    return static_cast<unsigned>(value) & 0xFFFFu;
}
// The high 16 bits of a packed parameter.
inline constexpr unsigned HIWORD(long value) {
    return (static_cast<unsigned long>(value) >> 16) & 0xFFFFu;
}

// One message as a handler receives it.
struct TMessage {
    HWND Receiver = nullptr;  // the window whose table handles it
    unsigned Message = 0;     // the message number as bound in the table (base + number)
    WPARAM WParam = 0;        // timer id, control id or command number
    LPARAM LParam = 0;        // MAKELONG(x, y) of a mouse message, else 0
    LRESULT Result = 0;       // what the handler answers, where a message has an answer
};

// Bases of the three ranges of a message table: window messages, child-control notifications
// (ID_FIRST + control id) and menu commands (CM_FIRST + command number).
inline constexpr unsigned WM_FIRST = 0x0000;
inline constexpr unsigned ID_FIRST = 0x8000;
inline constexpr unsigned CM_FIRST = 0xA000;

// Window messages that the framework delivers.
inline constexpr unsigned WM_SIZE = 0x0005;  // a main window's new size; LParam = MAKELONG(w, h)
// The window manager's close request to a main window; a dialog gets IDCANCEL instead, for
// that and for Escape alike.
inline constexpr unsigned WM_CLOSE = 0x0010;
// A function key no control took; WParam = VK_F1…
inline constexpr unsigned WM_KEYDOWN = 0x0100;
inline constexpr unsigned WM_TIMER = 0x0113;        // a timer of SetTimer; WParam = timer id
inline constexpr unsigned WM_RBUTTONDOWN = 0x0204;  // right button on the window's own client area

// Virtual-key codes of the function keys that WM_KEYDOWN reports: VK_F1 + 0 … VK_F1 + 11.
inline constexpr unsigned VK_F1 = 0x70;
inline constexpr unsigned VK_F5 = 0x74;

// WM_SIZE's WParam for a window that is neither minimised nor maximised.
inline constexpr unsigned SIZE_RESTORED = 0;

// The framework's exit command: closes the main window through CanClose.
inline constexpr unsigned CM_EXIT = 24340;

// Dialog and message box results.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// MessageBox buttons and icons.
inline constexpr unsigned MB_OK = 0x0000;
inline constexpr unsigned MB_YESNO = 0x0004;
inline constexpr unsigned MB_ICONQUESTION = 0x0020;
inline constexpr unsigned MB_ICONINFORMATION = 0x0040;

// Standard cursors for LoadCursor(0, ...).
inline constexpr int IDC_ARROW = 32512;
inline constexpr int IDC_WAIT = 32514;

// WinHelp commands.
inline constexpr unsigned HELP_QUIT = 0x0002;
inline constexpr unsigned HELP_INDEX = 0x0003;

// Edit-control messages for SendDlgItemMessage.
inline constexpr unsigned EM_GETSEL = 0x00B0;  // answers MAKELONG(start, end) in 1252 positions
inline constexpr unsigned EM_SETREADONLY = 0x00CF;  // WParam TRUE / FALSE

// Window styles (TWindowAttr::Style, dialog templates).
inline constexpr unsigned long WS_OVERLAPPED = 0x00000000;
inline constexpr unsigned long WS_POPUP = 0x80000000;
inline constexpr unsigned long WS_CHILD = 0x40000000;
inline constexpr unsigned long WS_VISIBLE = 0x10000000;
inline constexpr unsigned long WS_CAPTION = 0x00C00000;
inline constexpr unsigned long WS_BORDER = 0x00800000;
inline constexpr unsigned long WS_VSCROLL = 0x00200000;
inline constexpr unsigned long WS_HSCROLL = 0x00100000;
inline constexpr unsigned long WS_SYSMENU = 0x00080000;
inline constexpr unsigned long WS_THICKFRAME = 0x00040000;
inline constexpr unsigned long WS_GROUP = 0x00020000;
inline constexpr unsigned long WS_TABSTOP = 0x00010000;
inline constexpr unsigned long WS_MINIMIZEBOX = 0x00020000;
inline constexpr unsigned long WS_MAXIMIZEBOX = 0x00010000;
inline constexpr unsigned long WS_OVERLAPPEDWINDOW = 0x00CF0000;
inline constexpr unsigned long DS_MODALFRAME = 0x0080;

// Button styles.
inline constexpr unsigned long BS_PUSHBUTTON = 0x0000;
inline constexpr unsigned long BS_DEFPUSHBUTTON = 0x0001;
inline constexpr unsigned long BS_AUTORADIOBUTTON = 0x0009;
// The bits of a button style that name its kind (push, default push, radio).
inline constexpr unsigned long BS_TYPEMASK = 0x000F;
// Radio-button states (TRadioButton::GetCheck).
inline constexpr int BF_UNCHECKED = 0;
inline constexpr int BF_CHECKED = 1;

// Static styles.
inline constexpr unsigned long SS_LEFT = 0x0000;
inline constexpr unsigned long SS_CENTER = 0x0001;
inline constexpr unsigned long SS_RIGHT = 0x0002;

// Edit styles.
inline constexpr unsigned long ES_LEFT = 0x0000;
inline constexpr unsigned long ES_MULTILINE = 0x0004;
inline constexpr unsigned long ES_UPPERCASE = 0x0008;
inline constexpr unsigned long ES_AUTOVSCROLL = 0x0040;
inline constexpr unsigned long ES_AUTOHSCROLL = 0x0080;
inline constexpr unsigned long ES_READONLY = 0x0800;

// Window-class styles and system colours (WNDCLASS).
inline constexpr unsigned CS_VREDRAW = 0x0001;
inline constexpr unsigned CS_HREDRAW = 0x0002;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_INACTIVEBORDER = 11;
inline constexpr int COLOR_BTNFACE = 15;

// What a window class gives its windows. hbrBackground is a system colour number plus one
// (COLOR_INACTIVEBORDER + 1), 0 for the default.
struct WNDCLASS {
    unsigned style = CS_HREDRAW | CS_VREDRAW;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    int hbrBackground = COLOR_WINDOW + 1;
};

// A position given as "use the default" in TWindowAttr.
inline constexpr int CW_USEDEFAULT = -32768;
