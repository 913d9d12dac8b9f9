// A static text control: lines broken at line feeds and at word ends that do not fit, tabs
// expanded to stops eight average characters apart, no '@' handling, clipped to the control.
#pragma once

#include <FL/Fl_Widget.H>

#include <string>

namespace platform {

class StaticText : public Fl_Widget {
  public:
    StaticText(int x, int y, int w, int h);
    void draw() override;
    // The text as UTF-8.
    void SetText(std::string utf8);
    const std::string& Text() const { return text_; }
    Fl_Align textAlign = FL_ALIGN_LEFT;
    // Whether '&' marks a mnemonic ("&&" showing one '&'), as in Windows static texts.
    bool prefixes = true;

  private:
    std::string text_;
};

}  // namespace platform
