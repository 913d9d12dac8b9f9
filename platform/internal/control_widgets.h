// What the controls share on the toolkit side (control.cpp).
#pragma once

#include <memory>
#include <string>

#include "platform/internal/widget_of.h"

class TControl;

namespace platform {

class WidgetHost;

// The widget of a control as the class its control made, or nullptr.
template <class Widget>
Widget* WidgetAs(const TWindowsObject* object) {
    return dynamic_cast<Widget*>(WidgetOf(object));
}

// Copies a 1252 text into a caller's buffer of size bytes; returns the characters copied.
int CopyOut(const std::string& text, char* buffer, int size);

// Puts a control's widget into its parent window at its client position, in the window's font,
// both scaled; false (and the widget deleted) when the parent has no window.
bool PlaceControlWidget(TControl& control, Fl_Widget* widget, std::unique_ptr<WidgetHost>& host);

// What push and radio buttons share: label, mnemonic, tab stop and the callback, then the place.
bool PlaceButtonWidget(TControl& control, Fl_Widget* button, std::unique_ptr<WidgetHost>& host);

}  // namespace platform
