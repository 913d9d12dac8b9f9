#include "platform/widgets/static_text.h"

#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <string_view>

#include "platform/widgets/text_layout.h"

namespace platform {

namespace {

// Windows' prefix handling of static texts: "&&" shows one '&', a single '&' marks a mnemonic
// and is not shown.
std::string WithoutPrefixes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (++i == text.size())
                break;
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace

StaticText::StaticText(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {
    box(FL_NO_BOX);
    clear_visible_focus();
}

void StaticText::SetText(std::string utf8) {
    text_ = prefixes ? WithoutPrefixes(utf8) : std::move(utf8);
    redraw();
    // Without a box of its own the window behind must be drawn again as well.
    if (window() != nullptr)
        window()->damage(FL_DAMAGE_EXPOSE, x(), y(), w(), h());
}

void StaticText::draw() {
    fl_push_clip(x(), y(), w(), h());
    fl_font(labelfont(), labelsize());
    fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
    const int lineHeight = fl_height();
    int top = y();
    for (const TextLine& line : LayoutText(text_, w())) {
        int left = x();
        if (textAlign == FL_ALIGN_CENTER)
            left += (w() - LineWidth(line)) / 2;
        else if (textAlign == FL_ALIGN_RIGHT)
            left += w() - LineWidth(line);
        for (const TextPiece& piece : line)
            if (!piece.text.empty())
                fl_draw(piece.text.c_str(), left + piece.x, top + lineHeight - fl_descent());
        top += lineHeight;
        if (top >= y() + h())
            break;
    }
    fl_pop_clip();
}

}  // namespace platform
