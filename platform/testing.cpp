#include "platform/testing.h"

#include <FL/Fl.H>
#include <FL/fl_utf8.h>
#include <FL/x.H>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <list>
#include <memory>

#include "charset/charset.h"
#include "platform/internal/help_viewer.h"
#include "platform/internal/scale.h"
#include "platform/internal/widget_of.h"
#include "platform/internal/window_manager.h"
#include "platform/platform.h"
#include "platform/services.h"
#include "platform/testing_toolkit.h"
#include "platform/widgets/frame_window.h"
#include "platform/widgets/menu_bar.h"
#include "platform/widgets/text_area.h"

namespace platform {

namespace {

std::list<std::unique_ptr<std::function<void()>>>& Pending() {
    static std::list<std::unique_ptr<std::function<void()>>> pending;
    return pending;
}

void RunPending(void* data) {
    auto& pending = Pending();
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (it->get() == data) {
            std::unique_ptr<std::function<void()>> action = std::move(*it);
            pending.erase(it);
            (*action)();
            return;
        }
    }
}

struct Repeating {
    double seconds;
    std::function<void()> action;
};

std::list<std::unique_ptr<Repeating>>& Repeatings() {
    static std::list<std::unique_ptr<Repeating>> repeatings;
    return repeatings;
}

void RunRepeating(void* data) {
    auto* repeating = static_cast<Repeating*>(data);
    Fl::repeat_timeout(repeating->seconds, RunRepeating, data);
    repeating->action();
}

}  // namespace

void SendClick(Fl_Window* window, int x, int y, int button) {
    Fl::e_x = x;
    Fl::e_y = y;
    Fl::e_x_root = window->x() + x;
    Fl::e_y_root = window->y() + y;
    Fl::e_keysym = FL_Button + button;
    Fl::e_clicks = 0;
    Fl::e_is_click = 1;
    Fl::e_state = button == FL_LEFT_MOUSE     ? FL_BUTTON1
                  : button == FL_MIDDLE_MOUSE ? FL_BUTTON2
                                              : FL_BUTTON3;
    Fl::handle(FL_PUSH, window);
    Fl::e_state = 0;
    Fl::handle(FL_RELEASE, window);
}

void ClickWidget(Fl_Widget* widget, int button) {
    Fl_Window* window = widget->as_window() != nullptr ? widget->as_window() : widget->window();
    SendClick(window, widget->x() + widget->w() / 2, widget->y() + widget->h() / 2, button);
}

void SendKey(Fl_Window* window, int keysym, const std::string& text, int state) {
    // FLTK keeps a pointer to the event's text: it must outlive the call.
    static std::string held;
    held = text;
    Fl::e_keysym = keysym;
    Fl::e_state = state;
    Fl::e_text = held.data();
    Fl::e_length = static_cast<int>(held.size());
    Fl::handle(FL_KEYBOARD, window);
    Fl::e_state = 0;
}

void SendText(Fl_Window* window, const std::string& utf8) {
    const char* const end = utf8.data() + utf8.size();
    for (const char* p = utf8.data(); p < end;) {
        int used = 0;
        unsigned codePoint = fl_utf8decode(p, end, &used);
        used = std::max(1, used);
        const std::string one(p, static_cast<std::size_t>(used));
        p += used;
        // The key of a capital is the small letter's; Shift makes it the capital.
        if (codePoint >= 'A' && codePoint <= 'Z')
            codePoint += 'a' - 'A';
        SendKey(window, static_cast<int>(codePoint <= 0xFF ? codePoint : 0x1000000 + codePoint),
                one);
    }
}

void RunLater(double seconds, std::function<void()> action) {
    Pending().push_back(std::make_unique<std::function<void()>>(std::move(action)));
    Fl::add_timeout(seconds, RunPending, Pending().back().get());
}

void CancelRunLaterForTesting() {
    Fl::remove_timeout(RunPending);
    Pending().clear();
}

void RunEveryForTesting(double seconds, std::function<void()> action) {
    Repeatings().push_back(std::make_unique<Repeating>(Repeating{seconds, std::move(action)}));
    Fl::add_timeout(seconds, RunRepeating, Repeatings().back().get());
}

bool WaitFor(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        Fl::wait(0.01);
    }
    return true;
}

void Settle() {
    for (int i = 0; i < 5; ++i) Fl::wait(0.01);
}

bool PressButton(TWindowsObject* window, int id) {
    Fl_Widget* widget = WidgetOf(GetDlgItem(window, id));
    if (widget == nullptr || widget->window() == nullptr || !widget->visible_r())
        return false;
    SendClick(widget->window(), widget->x() + widget->w() / 2, widget->y() + widget->h() / 2,
              FL_LEFT_MOUSE);
    return true;
}

void ClickForTesting(HWND window, int x, int y, int button) {
    Fl_Widget* widget = WidgetOf(window);
    Fl_Window* top = widget == nullptr                ? nullptr
                     : widget->as_window() != nullptr ? widget->as_window()
                                                      : widget->window();
    if (top == nullptr)
        return;
    const auto* frame = dynamic_cast<const FrameWindow*>(top);
    SendClick(top, Scaled(x), Scaled(y) + (frame != nullptr ? frame->clientTop : 0), button);
}

void TypeForTesting(const char* utf8) {
    Fl_Widget* focus = Fl::focus();
    if (focus == nullptr || utf8 == nullptr)
        return;
    SendText(focus->as_window() != nullptr ? focus->as_window() : focus->window(), utf8);
}

void PressKeyForTesting(unsigned keysym) {
    Fl_Widget* focus = Fl::focus();
    Fl_Window* window = focus != nullptr ? focus->top_window() : Fl::first_window();
    if (Fl::modal() != nullptr)
        window = Fl::modal();
    if (window == nullptr)
        return;
    static char text[2];
    text[0] = keysym == 0xFF0D ? '\r' : keysym < 0x80 ? static_cast<char>(keysym) : '\0';
    text[1] = '\0';
    Fl::e_keysym = static_cast<int>(keysym);
    Fl::e_state = 0;
    Fl::e_text = text;
    Fl::e_length = text[0] != '\0' ? 1 : 0;
    Fl::handle(FL_KEYBOARD, window);
}

bool HasKeyboardFocus(HWND window) {
    FrameWindow* frame = FrameOf(window);
    if (frame == nullptr || !frame->shown() || !HoldsInputFocus(*frame))
        return false;
    for (Fl_Widget* widget = Fl::focus(); widget != nullptr; widget = widget->parent())
        if (widget == frame)
            return true;
    return false;
}

std::string WindowClassOf(HWND window) {
    const FrameWindow* frame = FrameOf(window);
    return frame != nullptr ? frame->windowClass : "";
}

void UseScaleForTesting(double scale) {
    UseScale(scale);
}

RECT ScreenRectOf(HWND control) {
    const Fl_Widget* widget = WidgetOf(control);
    if (widget == nullptr)
        return {};
    const auto* frame = dynamic_cast<const FrameWindow*>(widget->window());
    const int top = frame != nullptr ? frame->clientTop : 0;
    return RECT{widget->x(), widget->y() - top, widget->x() + widget->w(),
                widget->y() - top + widget->h()};
}

RECT ClientRectOf(HWND control) {
    const RECT screen = ScreenRectOf(control);
    return RECT{Unscaled(screen.left), Unscaled(screen.top), Unscaled(screen.right),
                Unscaled(screen.bottom)};
}

void ResizeForTesting(HWND window, int width, int height) {
    FrameWindow* frame = FrameOf(window);
    if (frame == nullptr)
        return;
    frame->size(Scaled(width), Scaled(height) + frame->clientTop);
    Settle();
}

RECT MinimumClientRectOf(HWND window) {
    FrameWindow* frame = FrameOf(window);
    if (frame == nullptr || !frame->shown())
        return {};
    XSizeHints hints{};
    long supplied = 0;
    if (XGetWMNormalHints(fl_display, fl_xid(frame), &hints, &supplied) == 0 ||
        (hints.flags & PMinSize) == 0)
        return {};
    return RECT{0, 0, Unscaled(hints.min_width), Unscaled(hints.min_height - frame->clientTop)};
}

int TopLineOf(HWND edit) {
    const auto* area = dynamic_cast<const TextArea*>(WidgetOf(edit));
    return area != nullptr ? area->TopLine() : 0;
}

int HorizontalScrollOf(HWND edit) {
    const auto* area = dynamic_cast<const TextArea*>(WidgetOf(edit));
    return area != nullptr ? area->HorizontalOffset() : 0;
}

void ScrollForTesting(HWND edit, int topLine, int horizontal) {
    if (auto* area = dynamic_cast<TextArea*>(WidgetOf(edit))) {
        area->scroll(topLine, horizontal);
        Settle();
    }
}

bool PickMenuItem(HWND window, const char* path1252) {
    FrameWindow* frame = FrameOf(window);
    if (frame == nullptr || frame->menuBar == nullptr)
        return false;
    const Fl_Menu_Item* item = frame->menuBar->find_item(charset::Utf8From1252(path1252).c_str());
    if (item == nullptr || item->submenu())
        return false;
    frame->menuBar->picked(item);
    return true;
}

void CloseFromWindowManager(HWND window) {
    if (FrameWindow* frame = FrameOf(window))
        Fl::handle(FL_CLOSE, frame);
}

std::vector<int> IconSizesOf(HWND window) {
    std::vector<int> sizes;
    if (const FrameWindow* frame = FrameOf(window))
        for (const auto& image : frame->icon_images) sizes.push_back(image->w());
    return sizes;
}

bool IsShown(HWND window) {
    FrameWindow* frame = FrameOf(window);
    return frame != nullptr && frame->shown() && frame->visible();
}

bool HelpViewerIsShown() {
    return HelpViewerShown(nullptr);
}

std::string HelpViewerDocument() {
    std::string text;
    return HelpViewerShown(&text) ? text : std::string();
}

}  // namespace platform
