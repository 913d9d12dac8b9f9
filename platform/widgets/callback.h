// The one trampoline from FLTK's callbacks of controls and menu items to the owning framework
// window's message table.
#pragma once

class Fl_Widget;

namespace platform {

// The callback of every control and menu item; the callback data is the full message number
// (ID_FIRST + id or CM_FIRST + command), made by CallbackData.
void DispatchCallback(Fl_Widget* widget, void* data);
void* CallbackData(unsigned message);

}  // namespace platform
