// The framework object's side of the toolkit: the widget behind a window or control.
#pragma once

class Fl_Widget;
class TWindowsObject;

namespace platform {

class FrameWindow;

// Holds a framework object's widget, and owns it when it is a top-level window.
class WidgetHost {
  public:
    WidgetHost(Fl_Widget* widget, bool owns) : widget(widget), owns_(owns) {}
    ~WidgetHost();
    WidgetHost(const WidgetHost&) = delete;
    WidgetHost& operator=(const WidgetHost&) = delete;
    Fl_Widget* widget;

  private:
    bool owns_;
};

// The toolkit window of a framework object, or nullptr.
FrameWindow* FrameOf(const TWindowsObject* object);
// The widget of a framework object, or nullptr.
Fl_Widget* WidgetOf(const TWindowsObject* object);

}  // namespace platform
