// The menu bar of a main window, built from a menu template.
#pragma once

#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>

#include <string>
#include <vector>

#include "platform/templates.h"

namespace platform {

// The height of the menu bar at the top of a main window's client area.
inline constexpr int kMenuBarHeight = 25;

// One bar, with an inactive filler before the help menu whose width puts that menu at the
// right end, as Windows programs of the time placed it.
class MenuBar : public Fl_Menu_Bar {
  public:
    MenuBar(int x, int y, int w, int h, const TMenuTemplate& menu);
    // Like the buttons, the menu opens only with the left mouse button.
    int handle(int event) override;
    void resize(int x, int y, int w, int h) override;
    // Recomputes the filler's width for the bar's width.
    void PlaceHelpMenu();
    // The x of each top-level item as drawn (for tests of the layout).
    std::vector<int> TopLevelPositions() const;

  private:
    std::vector<std::string> labels_;
    std::vector<Fl_Menu_Item> items_;
    int fillerIndex_ = -1;
    std::string fillerWidth_;
};

}  // namespace platform
