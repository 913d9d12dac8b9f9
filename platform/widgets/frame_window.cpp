#include "platform/widgets/frame_window.h"

#include <FL/Fl.H>

#include <cstdlib>

#include "files/folders.h"
#include "platform/internal/display.h"
#include "platform/internal/scale.h"
#include "platform/internal/window_manager.h"
#include "platform/widgets/menu_bar.h"
#include "platform/widgets/static_text.h"

namespace platform {

namespace {

// The window manager's close and Escape both arrive here. A dialog answers both as Cancel, as
// Windows dialogs do; a main window closes only on the close request, never on Escape.
void WindowCallback(Fl_Widget* widget, void*) {
    const FrameWindow* frame = FrameContaining(widget);
    if (frame == nullptr)
        return;
    if (frame->isDialog)
        frame->Deliver(ID_FIRST + IDCANCEL, IDCANCEL);
    else if (Fl::event() == FL_CLOSE)
        frame->Deliver(WM_FIRST + WM_CLOSE, 0);
}

// Enter counts too: left to FLTK, an Enter no control takes moves the focus on like Down.
bool IsFocusMovingKey(int key) {
    return key == FL_Tab || key == FL_Left || key == FL_Right || key == FL_Up || key == FL_Down ||
           key == FL_Enter || key == FL_KP_Enter;
}

}  // namespace

FrameWindow* FrameContaining(Fl_Widget* widget) {
    Fl_Window* top = widget->as_window() != nullptr ? widget->as_window() : widget->window();
    return dynamic_cast<FrameWindow*>(top);
}

FrameWindow::FrameWindow(int w, int h, bool isDialog) : Fl_Double_Window(w, h), isDialog(isDialog) {
    end();
    callback(WindowCallback);
    if (!isDialog) {
        reportFirstFrame_ = !files::Environment("ALMIKO_FIRST_FRAME_EXIT").value_or("").empty();
    }
}

void FrameWindow::Deliver(unsigned message, WPARAM wParam, LPARAM lParam) const {
    if (!deliver)
        return;
    TMessage msg;
    msg.Message = message;
    msg.WParam = wParam;
    msg.LParam = lParam;
    deliver(msg);
}

void FrameWindow::flush() {
    Fl_Double_Window::flush();
    if (reportFirstFrame_)
        ReportFirstFrameAndExit();
}

FrameWindow::~FrameWindow() = default;

bool FrameWindow::OverControl(int x, int y) const {
    for (int i = 0; i < children(); ++i) {
        const Fl_Widget* child = this->child(i);
        if (!child->visible() || dynamic_cast<const StaticText*>(child) != nullptr)
            continue;  // static texts let the click through to the window, as on Windows
        if (x >= child->x() && x < child->x() + child->w() && y >= child->y() &&
            y < child->y() + child->h())
            return true;
    }
    return false;
}

int FrameWindow::handle(int event) {
    switch (event) {
        case FL_PUSH:
            if (Fl::event_button() == FL_RIGHT_MOUSE && deliver &&
                !OverControl(Fl::event_x(), Fl::event_y())) {
                Deliver(WM_FIRST + WM_RBUTTONDOWN, 0,
                        MAKELONG(static_cast<unsigned>(Unscaled(Fl::event_x())),
                                 static_cast<unsigned>(Unscaled(Fl::event_y() - clientTop))));
                return 1;
            }
            break;
        case FL_KEYBOARD:
            // A main window is no dialog: the keys that move the focus in a dialog do nothing
            // here once the focused control has declined them.
            if (!isDialog && IsFocusMovingKey(Fl::event_key()))
                return 1;
            // A function key that no control took is the main window's own (F5 and the like).
            if (!isDialog && Fl::event_key() >= FL_F + 1 && Fl::event_key() <= FL_F + 12) {
                Deliver(WM_FIRST + WM_KEYDOWN,
                        VK_F1 + static_cast<unsigned>(Fl::event_key() - (FL_F + 1)));
                return 1;
            }
            break;
        default:
            break;
    }
    return Fl_Double_Window::handle(event);
}

void FrameWindow::resize(int x, int y, int w, int h) {
    const bool resized = w != this->w() || h != this->h();
    Fl_Double_Window::resize(x, y, w, h);
    if (!resized)
        return;
    if (menuBar != nullptr)
        menuBar->resize(0, 0, w, menuBar->h());
    // A main window places its own controls for its new size, as a Windows program does.
    if (!isDialog)
        Deliver(WM_FIRST + WM_SIZE, SIZE_RESTORED,
                MAKELONG(static_cast<unsigned>(Unscaled(w)),
                         static_cast<unsigned>(Unscaled(h - clientTop))));
}

void FrameWindow::show() {
    if (shown()) {
        Fl_Double_Window::show();
        return;
    }
    ShowDescribed(
        *this, [this] { Fl_Double_Window::show(); }, ownerWindow, isDialog, closable);
}

void FrameWindow::hide() {
    hiding_ = true;
    Fl_Double_Window::hide();
    hiding_ = false;
    frameKnown_ = false;
}

void FrameWindow::SetTitle(std::string utf8) {
    title = std::move(utf8);
    label(title.c_str());
    if (shown())
        SetLegacyTitle(*this);
}

void FrameWindow::PlaceFrameAt(int x, int y) {
    placesFrame_ = true;
    frameX_ = x;
    frameY_ = y;
    const FrameExtents frame = Frame();
    position(x + frame.left, y + frame.top);
}

void FrameWindow::FrameReported(const FrameExtents& extents) {
    const bool first = !frameKnown_;
    frameKnown_ = true;
    frame_ = extents;
    // Only the first report moves the window: later ones follow the user's own moves.
    if (first && placesFrame_)
        position(frameX_ + extents.left, frameY_ + extents.top);
}

// A dialog waits for an answer and offers no minimise; a manager that iconifies it anyway
// (openbox, and with it the window it belongs to, as it does for a transient) is asked to show
// both again.
void FrameWindow::Iconified() {
    if (!isDialog)
        return;
    if (ownerWindow != nullptr && ownerWindow->shown())
        RestoreWindow(*ownerWindow);
    RestoreWindow(*this);
}

FrameExtents FrameWindow::Frame() const {
    if (frameKnown_)
        return frame_;
    const int side = Scaled(kFrameWidth);
    return FrameExtents{side, side, side + Scaled(kCaptionHeight), side};
}

namespace {

// Whether widget is one of the group's descendants, without touching widget itself (it may be
// gone).
bool HoldsWidget(Fl_Group& group, const Fl_Widget* widget) {
    for (int i = 0; i < group.children(); ++i) {
        Fl_Widget* child = group.child(i);
        if (child == widget)
            return true;
        if (Fl_Group* inner = child->as_group(); inner != nullptr && HoldsWidget(*inner, widget))
            return true;
    }
    return false;
}

}  // namespace

void GiveFocusBack(Fl_Window& window, Fl_Widget* widget) {
    // A modal window still open above the opener (a dialog of the opener's) keeps the focus.
    Fl_Window* target = &window;
    if (Fl_Window* modal = Fl::modal(); modal != nullptr && modal != &window && modal->shown())
        target = modal;
    if (!target->shown())
        return;
    if (widget != nullptr && HoldsWidget(*target, widget))
        Fl::focus(widget);
    ActivateWindow(*target);
}

Fl_Color SystemColor(int colorIndex) {
    switch (colorIndex) {
        case COLOR_WINDOW:
            return FL_WHITE;
        case COLOR_INACTIVEBORDER:
        case COLOR_BTNFACE:
            return fl_rgb_color(192, 192, 192);
        default:
            return FL_BACKGROUND_COLOR;
    }
}

}  // namespace platform
