// The toolkit window behind a framework main window or dialog.
#pragma once

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Image.H>

// FLTK's image headers bring in Xlib, whose "Status" macro would rename the application's
// exit code.
#ifdef Status
#undef Status
#endif

#include <memory>
#include <string>
#include <vector>

#include "platform/framework.h"
#include "platform/widgets/fonts.h"

namespace platform {

// The outer frame that a main window's Attr.W and Attr.H include around the client area.
inline constexpr int kFrameWidth = 4;
inline constexpr int kCaptionHeight = 20;

class MenuBar;

// A top-level window (main window or dialog) that belongs to a framework object. A right click
// on the window itself (not on a control) becomes WM_RBUTTONDOWN, the keys that move the focus
// in a dialog do nothing in a main window, and the window manager's close request and Escape
// become the messages a Windows program expects.
class FrameWindow : public Fl_Double_Window {
  public:
    FrameWindow(TWindowsObject* owner, int w, int h, bool isDialog);
    ~FrameWindow() override;

    int handle(int event) override;
    void resize(int x, int y, int w, int h) override;
    void flush() override;

    TWindowsObject* owner;
    bool isDialog;
    MenuBar* menuBar = nullptr;
    // Client coordinates of controls start below the menu bar.
    int clientTop = 0;
    // The font size of the window's controls.
    Fl_Fontsize fontSize = kWindowFontSize;
    // The label kept alive for FLTK, which does not copy window labels here.
    std::string title;
    std::string windowClass;
    // The icon's pictures, one per size, as the window manager was given them.
    std::vector<std::unique_ptr<Fl_RGB_Image>> icon_images;

  private:
    bool OverControl(int x, int y) const;
    // Set from ALMIKO_FIRST_FRAME_EXIT when a main window is made: the start-up benchmark's
    // stopping point.
    bool reportFirstFrame_ = false;
};

// The framework window that a widget is in (or is), or nullptr.
FrameWindow* FrameContaining(Fl_Widget* widget);

// The FLTK colour for a system colour number (COLOR_...).
Fl_Color SystemColor(int colorIndex);

}  // namespace platform
