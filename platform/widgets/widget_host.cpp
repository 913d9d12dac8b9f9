/*
 * Deletes an owned widget, hiding a window first.
 */
#include "platform/widgets/widget_host.h"

#include <FL/Fl_Window.H>

namespace platform {

WidgetHost::~WidgetHost() {
    if (owns_ && widget != nullptr) {
        if (Fl_Window* window = widget->as_window())
            window->hide();
        // An FLTK group deletes its children with it.
        delete widget;
    }
}

}  // namespace platform
