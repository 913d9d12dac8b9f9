// The framework object's side of the toolkit: the widget behind a window or control.
#pragma once

class Fl_Widget;

namespace platform {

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

}  // namespace platform
