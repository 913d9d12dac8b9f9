// The toolkit window behind a framework main window or dialog.
#pragma once

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Image.H>

// FLTK's image headers bring in Xlib, whose "Status" macro would rename the application's
// exit code.
#ifdef Status
#undef Status
#endif

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/internal/window_manager.h"
#include "platform/widgets/fonts.h"
#include "platform/wintypes.h"

namespace platform {

// The outer frame that a main window's Attr.W and Attr.H include around the client area, in the
// program's own pixels: the frame the layout was made for, taken until the window manager
// reports the one it draws (and where there is no window manager).
inline constexpr int kFrameWidth = 4;
inline constexpr int kCaptionHeight = 20;

class MenuBar;

// A top-level window (main window or dialog) that belongs to a framework object. A right click
// on the window itself (not on a control) becomes WM_RBUTTONDOWN, the keys that move the focus
// in a dialog do nothing in a main window, and the window manager's close request and Escape
// become the messages a Windows program expects. The window manager learns what kind of window
// it is when it is shown.
class FrameWindow : public Fl_Double_Window {
  public:
    FrameWindow(int w, int h, bool isDialog);
    ~FrameWindow() override;

    int handle(int event) override;
    void resize(int x, int y, int w, int h) override;
    void flush() override;
    void show() override;
    void hide() override;

    // The caption (UTF-8), kept for FLTK and given to the window manager.
    void SetTitle(std::string utf8);
    // Places the window so that the outer edge of its frame stands at x, y (screen pixels), by
    // the frame the manager draws once it has reported it.
    void PlaceFrameAt(int x, int y);
    // The manager has reported the frame it draws around the window.
    void FrameReported(const FrameExtents& extents);
    // The manager has iconified the window.
    void Iconified();
    // The frame around the client area: as reported, else the one the layout was made for.
    FrameExtents Frame() const;

    // Where the window's messages go: the framework object it belongs to, which fills in the
    // receiver. Empty for a window that belongs to none (a message box).
    std::function<void(TMessage& msg)> deliver;
    // Hands the message with this number and WParam to deliver, when the window has one.
    void Deliver(unsigned message, WPARAM wParam, LPARAM lParam = 0) const;
    bool isDialog;
    // The window a dialog or message box belongs to: it stays on top of it and gets the focus
    // back when it closes.
    Fl_Window* ownerWindow = nullptr;
    // Whether the window manager should offer to close the dialog (the input box has no system
    // menu, so no close function either).
    bool closable = true;
    MenuBar* menuBar = nullptr;
    // Client coordinates of controls start below the menu bar.
    int clientTop = 0;
    // The font size of the window's controls.
    Fl_Fontsize fontSize = WindowFontSize();
    // The label kept alive for FLTK, which does not copy window labels here.
    std::string title;
    std::string windowClass;
    // The icon's pictures, one per size, as the window manager was given them.
    std::vector<std::unique_ptr<Fl_RGB_Image>> icon_images;

  private:
    bool OverControl(int x, int y) const;
    bool hiding_ = false;
    bool placesFrame_ = false;
    int frameX_ = 0;
    int frameY_ = 0;
    bool frameKnown_ = false;
    FrameExtents frame_;
    // Set from ALMIKO_FIRST_FRAME_EXIT when a main window is made: the start-up benchmark's
    // stopping point.
    bool reportFirstFrame_ = false;
};

// After a window that it opened has closed: the keyboard focus goes back to the window (or to a
// modal window still open above it), to the widget that had it before when that is still there.
void GiveFocusBack(Fl_Window& window, Fl_Widget* widget);

// The framework window that a widget is in (or is), or nullptr.
FrameWindow* FrameContaining(Fl_Widget* widget);

// The FLTK colour for a system colour number (COLOR_...).
Fl_Color SystemColor(int colorIndex);

}  // namespace platform
