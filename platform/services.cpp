// Cursors, icons, window rectangles, control places and texts, edit-control messages and
// upper-casing.
#include "platform/services.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <cstring>

#include "charset/charset.h"
#include "platform/control.h"
#include "platform/edit.h"
#include "platform/internal/display.h"
#include "platform/internal/scale.h"
#include "platform/internal/widget_of.h"
#include "platform/widgets/frame_window.h"
#include "platform/windows_object.h"

// A standard cursor: which FLTK shape stands for it.
struct TCursorShape {
    Fl_Cursor shape;
};

namespace {

const TCursorShape kArrow{FL_CURSOR_DEFAULT};
const TCursorShape kWait{FL_CURSOR_WAIT};
HCURSOR currentCursor = &kArrow;

// The desktop is no window of ours; it only answers GetWindowRect.
class DesktopWindow : public TWindowsObject {
  public:
    DesktopWindow() : TWindowsObject(nullptr) {}
};

}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, int cursorId) {
    if (instance != nullptr)
        return nullptr;
    switch (cursorId) {
        case IDC_ARROW:
            return &kArrow;
        case IDC_WAIT:
            return &kWait;
        default:
            return nullptr;
    }
}

// The cursor changes at once over all of the program's windows: a long step that follows
// runs without returning to the event loop, so the display is flushed here.
HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR previous = currentCursor;
    currentCursor = cursor;
    const Fl_Cursor shape = cursor != nullptr ? cursor->shape : FL_CURSOR_NONE;
    for (Fl_Window* window = Fl::first_window(); window != nullptr;
         window = Fl::next_window(window))
        window->cursor(shape);
    Fl::flush();
    return previous;
}

HICON LoadIcon(HINSTANCE instance, int iconId) {
    return instance != nullptr ? instance->FindIcon(iconId) : nullptr;
}

HWND GetDesktopWindow() {
    static DesktopWindow desktop;
    return &desktop;
}

bool GetWindowRect(HWND window, RECT* rect) {
    if (window == nullptr || rect == nullptr)
        return false;
    using platform::Unscaled;
    auto unscaledRect = [](int left, int top, int right, int bottom) {
        return RECT{Unscaled(left), Unscaled(top), Unscaled(right), Unscaled(bottom)};
    };
    // Rectangles are in the program's own pixels, as the windows were laid out.
    if (window == GetDesktopWindow()) {
        platform::OpenDisplay();
        int x = 0, y = 0, w = 0, h = 0;
        Fl::screen_xywh(x, y, w, h, 0);
        *rect = unscaledRect(x, y, x + w, y + h);
        return true;
    }
    Fl_Widget* widget = platform::WidgetOf(window);
    if (widget == nullptr)
        return false;
    if (Fl_Window* top = widget->as_window()) {
        // With the window manager's frame, or the one Attr's outer size includes.
        const auto* frame = dynamic_cast<const platform::FrameWindow*>(top);
        const platform::FrameExtents extents =
            frame != nullptr ? frame->Frame() : platform::FrameExtents{};
        *rect =
            unscaledRect(top->x() - extents.left, top->y() - extents.top,
                         top->x() + top->w() + extents.right, top->y() + top->h() + extents.bottom);
        return true;
    }
    const Fl_Window* top = widget->window();
    const int x = (top != nullptr ? top->x() : 0) + widget->x();
    const int y = (top != nullptr ? top->y() : 0) + widget->y();
    *rect = unscaledRect(x, y, x + widget->w(), y + widget->h());
    return true;
}

bool GetClientRect(HWND window, RECT* rect) {
    if (window == nullptr || rect == nullptr)
        return false;
    const auto* frame = dynamic_cast<const platform::FrameWindow*>(platform::WidgetOf(window));
    if (frame == nullptr)
        return false;
    *rect = RECT{0, 0, platform::Unscaled(frame->w()),
                 platform::Unscaled(frame->h() - frame->clientTop)};
    return true;
}

// Placed as the control was when it was made, so that a control moved to where it stands keeps
// its pixels at every scale.
bool MoveWindow(HWND window, int x, int y, int width, int height, bool repaint) {
    auto* control = dynamic_cast<TControl*>(window);
    Fl_Widget* widget = platform::WidgetOf(window);
    if (control == nullptr || widget == nullptr)
        return false;
    auto* frame = dynamic_cast<platform::FrameWindow*>(widget->window());
    if (frame == nullptr)
        return false;
    control->Attr.X = x;
    control->Attr.Y = y;
    control->Attr.W = width;
    control->Attr.H = height;
    using platform::Scaled;
    using platform::ScaledSpan;
    widget->resize(Scaled(x), Scaled(y) + frame->clientTop, ScaledSpan(x, width),
                   ScaledSpan(y, height));
    if (repaint)
        frame->redraw();
    return true;
}

bool SetWindowText(HWND window, const char* text) {
    if (window == nullptr)
        return false;
    window->SetCaption(text);
    return true;
}

int GetWindowText(HWND window, char* buffer, int size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    buffer[0] = '\0';
    if (window == nullptr)
        return 0;
    if (auto* edit = dynamic_cast<TEdit*>(window))
        return edit->GetText(buffer, size);
    const int length = std::min(static_cast<int>(window->Title.size()), size - 1);
    std::memcpy(buffer, window->Title.data(), static_cast<std::size_t>(length));
    buffer[length] = '\0';
    return length;
}

HWND GetDlgItem(HWND window, int id) {
    return window != nullptr ? window->ChildWithId(id) : nullptr;
}

LRESULT SendDlgItemMessage(HWND window, int id, unsigned message, WPARAM wParam, LPARAM) {
    auto* edit = dynamic_cast<TEdit*>(GetDlgItem(window, id));
    if (edit == nullptr)
        return 0;
    switch (message) {
        case EM_SETREADONLY:
            edit->SetReadOnly(wParam != 0);
            return TRUE;
        case EM_GETSEL: {
            int start = 0;
            int end = 0;
            edit->GetSelection(start, end);
            return MAKELONG(static_cast<unsigned>(std::min(start, 0xFFFF)),
                            static_cast<unsigned>(std::min(end, 0xFFFF)));
        }
        default:
            return 0;
    }
}

char* AnsiUpper(char* text) {
    if (text != nullptr)
        charset::Upper1252InPlace(text);
    return text;
}
