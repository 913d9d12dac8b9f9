#include "platform/widgets/callback.h"

#include <FL/Fl_Widget.H>

#include "platform/widgets/frame_window.h"

namespace platform {

namespace {

// The WParam of a table message: the control id or command number within its range.
WPARAM NumberWithinRange(unsigned message) {
    if (message >= CM_FIRST)
        return message - CM_FIRST;
    if (message >= ID_FIRST)
        return message - ID_FIRST;
    return message;
}

}  // namespace

void* CallbackData(unsigned message) {
    // FLTK's callback data is a pointer; the number travels in it.
    return reinterpret_cast<void*>(  // NOLINT(performance-no-int-to-ptr)
        static_cast<fl_intptr_t>(message));
}

void DispatchCallback(Fl_Widget* widget, void* data) {
    const FrameWindow* frame = FrameContaining(widget);
    if (frame == nullptr)
        return;
    const auto message = static_cast<unsigned>(reinterpret_cast<fl_intptr_t>(data));
    frame->Deliver(message, NumberWithinRange(message));
}

}  // namespace platform
