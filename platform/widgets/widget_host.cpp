/*
 * Links framework objects to their FLTK widgets. The lookups accept a null object or one without a
 * host.
 */
#include "platform/widgets/widget_host.h"

#include <FL/Fl_Window.H>

#include "platform/framework.h"
#include "platform/widgets/frame_window.h"

namespace platform {

WidgetHost::~WidgetHost() {
    if (owns_ && widget != nullptr) {
        // An owned window is taken off the screen before it is deleted; widgets not owned are left
        // alone.
        if (Fl_Window* window = widget->as_window())
            window->hide();
        delete widget;
    }
}

FrameWindow* FrameOf(const TWindowsObject* object) {
    if (object == nullptr || object->Host() == nullptr)
        return nullptr;
    // The cast gives nullptr when the widget is a control and not a frame.
    return dynamic_cast<FrameWindow*>(object->Host()->widget);
}

Fl_Widget* WidgetOf(const TWindowsObject* object) {
    if (object == nullptr || object->Host() == nullptr)
        return nullptr;
    return object->Host()->widget;
}

}  // namespace platform
