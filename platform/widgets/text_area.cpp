#include "platform/widgets/text_area.h"

#include <FL/Fl.H>
#include <FL/Fl_Scrollbar.H>

#include <algorithm>

#include "platform/widgets/fonts.h"

namespace platform {

TextArea::TextArea(int x, int y, int w, int h) : Fl_Text_Display(x, y, w, h) {
    buffer(&heldBuffer);
    box(FL_DOWN_BOX);
    color(FL_BACKGROUND2_COLOR);
    textfont(kWindowFont);
    textsize(WindowFontSize());
    map_.Set("");
}

// The base class still talks to the buffer while it is destroyed; the holder base keeps it
// alive until then.
TextArea::~TextArea() = default;

int TextArea::handle(int event) {
    // Read-only: nothing may be dropped or pasted in.
    if (event == FL_PASTE || event == FL_DND_ENTER || event == FL_DND_DRAG ||
        event == FL_DND_RELEASE)
        return 0;
    return Fl_Text_Display::handle(event);
}

void TextArea::resize(int x, int y, int w, int h) {
    Fl_Text_Display::resize(x, y, w, h);
    ShowBothScrollBars();
}

// The base shows a scroll bar only where the text needs it (the vertical one brings the
// horizontal one). The missing ones are added here with the room they take from the text, and
// the visible lines are counted again for the smaller text area.
void TextArea::ShowBothScrollBars() {
    const int bar = scrollbar_width();
    if (buffer() == nullptr || bar <= 0 || (mVScrollBar->visible() && mHScrollBar->visible()))
        return;
    const int left = x() + Fl::box_dx(box());
    const int top = y() + Fl::box_dy(box());
    const int width = w() - Fl::box_dw(box());
    const int height = h() - Fl::box_dh(box());
    if (!mVScrollBar->visible()) {
        mVScrollBar->set_visible();
        text_area.w -= bar;
    }
    if (!mHScrollBar->visible()) {
        mHScrollBar->set_visible();
        text_area.h -= bar;
    }
    mVScrollBar->resize(left + width - bar, top, bar, height - bar);
    mHScrollBar->resize(left, top + height - bar, width - bar, bar);
    const int lines = std::max(1, (text_area.h + mMaxsize - 1) / mMaxsize);
    if (lines != mNVisibleLines) {
        delete[] mLineStarts;
        mNVisibleLines = lines;
        mLineStarts = new int[static_cast<std::size_t>(lines)];
    }
    calc_line_starts(0, mNVisibleLines);
    calc_last_char();
    update_v_scrollbar();
    update_h_scrollbar();
    redraw();
}

void TextArea::SetText(std::string_view text1252) {
    map_.Set(text1252);
    heldBuffer.text(map_.Display().c_str());
    insert_position(0);
    scroll(1, 0);
}

void TextArea::SetTextKeepingView(std::string_view text1252) {
    if (text1252 == map_.Original())
        return;
    const int topLine = mTopLineNum;
    const int horizontal = mHorizOffset;
    const std::string before = map_.Display().substr(0, static_cast<std::size_t>(mFirstChar));
    SetText(text1252);
    if (map_.Display().starts_with(before))
        scroll(topLine, horizontal);
}

void TextArea::GetSelection(int& start, int& end) const {
    int from = 0;
    int to = 0;
    if (heldBuffer.selection_position(&from, &to) != 0) {
        start = map_.ToOriginal(std::min(from, to));
        end = map_.ToOriginal(std::max(from, to));
    } else {
        start = end = map_.ToOriginal(insert_position());
    }
}

void TextArea::SetSelection(int start, int end) {
    const int from = map_.ToDisplay(start);
    const int to = map_.ToDisplay(end);
    if (from == to)
        heldBuffer.unselect();
    else
        heldBuffer.select(from, to);
    insert_position(to);
}

}  // namespace platform
