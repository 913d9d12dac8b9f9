#include "platform/widgets/text_area.h"

#include <algorithm>

#include "platform/widgets/fonts.h"

namespace platform {

TextArea::TextArea(int x, int y, int w, int h) : Fl_Text_Display(x, y, w, h) {
    buffer(&heldBuffer);
    box(FL_DOWN_BOX);
    color(FL_BACKGROUND2_COLOR);
    textfont(kWindowFont);
    textsize(kWindowFontSize);
    map_.Set("");
}

TextArea::~TextArea() {
    // The base class still talks to the buffer while it is destroyed; the holder base keeps
    // it alive until then.
}

int TextArea::handle(int event) {
    // Read-only: nothing may be dropped or pasted in.
    if (event == FL_PASTE || event == FL_DND_ENTER || event == FL_DND_DRAG ||
        event == FL_DND_RELEASE)
        return 0;
    return Fl_Text_Display::handle(event);
}

void TextArea::SetText(std::string_view text1252) {
    map_.Set(text1252);
    heldBuffer.text(map_.Display().c_str());
    insert_position(0);
    scroll(1, 0);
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
