// The base of the controls, and what every control does with its widget.
#include "platform/control.h"

#include <FL/Fl_Widget.H>

#include <algorithm>
#include <cstring>

#include "platform/internal/control_widgets.h"
#include "platform/internal/scale.h"
#include "platform/widgets/callback.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/frame_window.h"
#include "platform/widgets/label.h"
#include "platform/widgets/widget_host.h"

TControl::TControl(TWindowsObject* parent, int id, const char* title, int x, int y, int w, int h)
    : TWindow(parent, title) {
    Attr.Style = WS_CHILD | WS_VISIBLE;
    Attr.Id = id;
    Attr.X = x;
    Attr.Y = y;
    Attr.W = w;
    Attr.H = h;
    if (parent != nullptr)
        parent->AddChild(this);
}

TControl::TControl(TWindowsObject* parent, int resourceId)
    : TControl(parent, resourceId, "", 0, 0, 0, 0) {
    fromResource_ = true;
}

namespace platform {

int CopyOut(const std::string& text, char* buffer, int size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    const int length = std::min(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(length));
    buffer[length] = '\0';
    return length;
}

bool PlaceControlWidget(TControl& control, Fl_Widget* widget, std::unique_ptr<WidgetHost>& host) {
    FrameWindow* frame = FrameOf(control.Parent);
    widget->labelfont(kWindowFont);
    widget->labelsize(frame != nullptr ? frame->fontSize : WindowFontSize());
    if (frame == nullptr) {
        delete widget;
        return false;
    }
    const TWindowAttr& attr = control.Attr;
    widget->resize(Scaled(attr.X), Scaled(attr.Y) + frame->clientTop, ScaledSpan(attr.X, attr.W),
                   ScaledSpan(attr.Y, attr.H));
    frame->add(widget);
    host = std::make_unique<WidgetHost>(widget, false);
    return true;
}

bool PlaceButtonWidget(TControl& control, Fl_Widget* button, std::unique_ptr<WidgetHost>& host) {
    button->copy_label(LabelFrom1252(control.Title).c_str());
    if (control.GetId() >= 0)
        button->callback(DispatchCallback,
                         CallbackData(ID_FIRST + static_cast<unsigned>(control.GetId())));
    const FrameWindow* frame = FrameOf(control.Parent);
    if (frame != nullptr && frame->isDialog && (control.Attr.Style & WS_TABSTOP) == 0)
        button->clear_visible_focus();
    return PlaceControlWidget(control, button, host);
}

}  // namespace platform
