// The toolkit side of a framework object (windows_object.cpp).
#pragma once

class Fl_Widget;
class TWindowsObject;

namespace platform {

class FrameWindow;

// The toolkit window of a framework object, or nullptr.
FrameWindow* FrameOf(const TWindowsObject* object);
// The widget of a framework object, or nullptr.
Fl_Widget* WidgetOf(const TWindowsObject* object);

}  // namespace platform
