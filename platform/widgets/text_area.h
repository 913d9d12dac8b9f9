// The multi-line read-only text area of the main window.
#pragma once

#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>

#include <string>
#include <string_view>

#include "platform/textmap.h"

namespace platform {

// Keeps the text buffer alive until the display that shows it has been destroyed.
struct TextBufferHolder {
    mutable Fl_Text_Buffer heldBuffer;
};

// Shows the 1252 text with LF line ends, keeps the text as set, and maps positions back to it
// (a line break counts as its CR LF). Both scroll bars always show, as in a Windows edit control
// made with them, whether the text needs them or not.
class TextArea : private TextBufferHolder, public Fl_Text_Display {
  public:
    TextArea(int x, int y, int w, int h);
    ~TextArea() override;
    int handle(int event) override;
    void resize(int x, int y, int w, int h) override;
    void SetText(std::string_view text1252);
    // Replaces the text with the same view composed again: where the text before the first line
    // on show is unchanged, the view stays scrolled where it was; an unchanged text changes
    // nothing, its selection included.
    void SetTextKeepingView(std::string_view text1252);
    const std::string& Text() const { return map_.Original(); }
    // The first line on show (1 at the top) and how far the view is scrolled sideways, in pixels.
    int TopLine() const { return mTopLineNum; }
    int HorizontalOffset() const { return mHorizOffset; }
    // Selection in 1252 positions of the text as set.
    void GetSelection(int& start, int& end) const;
    void SetSelection(int start, int end);

  private:
    void ShowBothScrollBars();
    TextMap map_;
};

}  // namespace platform
