// A top-level window with a caption, a menu and child controls.
#pragma once

#include "platform/templates.h"
#include "platform/windows_object.h"
#include "platform/wintypes.h"

// What a window is created with; X, Y, W, H are the outer window in screen pixels for a main
// window (the client area is W - 8 by H - 28 and holds the menu bar at its top), the control's
// rectangle in client pixels below the menu bar for a control.
struct TWindowAttr {
    unsigned long Style = WS_OVERLAPPEDWINDOW;
    int X = CW_USEDEFAULT;
    int Y = CW_USEDEFAULT;
    int W = CW_USEDEFAULT;
    int H = CW_USEDEFAULT;
    TResourceId Menu = nullptr;  // no menu until AssignMenu
    int Id = 0;
};

// A top-level window with a caption, a menu and child controls. When its client area changes
// size it gets WM_SIZE and its controls stay where they are until it moves them (MoveWindow);
// with a sizing frame (WS_THICKFRAME) it can be made larger, never smaller than it was made.
class TWindow : public TWindowsObject {
  public:
    TWindow(TWindowsObject* parent, const char* title);

    TWindowAttr Attr;

    // Gives the window the menu resource of that name (before the window is created).
    bool AssignMenu(TResourceId menuName);
    // The window-class name (the X11 class of the window).
    virtual const char* GetClassName();
    // Fills in the class's icon, cursor and background.
    virtual void GetWindowClass(WNDCLASS& windowClass);

    const TResponseTable& Responses() const override;
    bool Create() override;
    // The framework's handler of CM_EXIT: the close request.
    void CMExit(TMessage& msg);
};
