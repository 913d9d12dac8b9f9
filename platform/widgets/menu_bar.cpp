/*
 * Turns a menu template into the flat item array that FLTK reads, where a submenu's items follow
 * its title up to an entry with null text. The constructor stores the labels, builds the items
 * that point into them and hands the array to the base class. The first top-level help popup gets
 * an invisible filler in front of it, whose width is worked out again when the bar is resized. The
 * items hold raw pointers into labels_ and fillerWidth_, so these strings must stay in place while
 * the menu uses them.
 */
#include "platform/widgets/menu_bar.h"

#include <FL/Fl.H>

#include <algorithm>
#include <cstdlib>

#include "platform/widgets/callback.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/label.h"

namespace platform {

namespace {

// The filler's label is its width in pixels as text; it draws nothing.
constexpr Fl_Labeltype kFillerLabel = FL_FREE_LABELTYPE;

void DrawNothing(const Fl_Label*, int, int, int, int, Fl_Align) {}

void MeasureFiller(const Fl_Label* label, int& w, int& h) {
    w = label->value != nullptr ? std::atoi(label->value) : 0;
    h = 0;
}

// Fl_Menu_Bar::draw starts at x() + 6 and gives each title its label width plus 16.
constexpr int kMenuBarLeft = 6;
constexpr int kMenuTitlePadding = 16;
constexpr int kMenuBarRight = 6;

}  // namespace

MenuBar::MenuBar(int x, int y, int w, int h, const TMenuTemplate& menuTemplate)
    : Fl_Menu_Bar(x, y, w, h) {
    static const bool registered = [] {
        Fl::set_labeltype(kFillerLabel, DrawNothing, MeasureFiller);
        return true;
    }();
    (void)registered;
    box(FL_FLAT_BOX);
    down_box(FL_FLAT_BOX);
    textsize(WindowFontSize());

    // The labels first, so that the items can point into them for good.
    labels_.reserve(menuTemplate.Items.size());
    // Rows without text get an empty string, so that labels_[i] still belongs to Items[i].
    for (const TMenuItemTemplate& row : menuTemplate.Items)
        labels_.push_back(row.Text != nullptr ? LabelFrom1252(row.Text) : std::string());

    auto blank = [] {
        Fl_Menu_Item item{};
        return item;
    };
    int depth = 0;
    for (std::size_t i = 0; i < menuTemplate.Items.size(); ++i) {
        const TMenuItemTemplate& row = menuTemplate.Items[i];
        Fl_Menu_Item item = blank();
        switch (row.Row) {
            case TMenuRow::HelpPopup:
                // One filler at most, and none inside a submenu; the help row itself then goes on
                // as an ordinary popup.
                if (depth == 0 && fillerIndex_ < 0) {
                    Fl_Menu_Item filler = blank();
                    filler.text = "0";
                    filler.flags = FL_MENU_INACTIVE;
                    filler.labeltype_ = kFillerLabel;
                    fillerIndex_ = static_cast<int>(items_.size());
                    items_.push_back(filler);
                }
                [[fallthrough]];
            case TMenuRow::Popup:
                item.text = labels_[i].c_str();
                item.flags = FL_SUBMENU;
                items_.push_back(item);
                ++depth;
                break;
            case TMenuRow::Item:
                item.text = labels_[i].c_str();
                item.callback(DispatchCallback, CallbackData(CM_FIRST + row.Id));
                items_.push_back(item);
                break;
            case TMenuRow::Separator:
                // FLTK has no separator entry: the line is a flag on the item above it. A
                // separator that comes first, right after a popup's title or right after a popup's
                // end is dropped.
                if (!items_.empty() && items_.back().text != nullptr &&
                    (items_.back().flags & FL_SUBMENU) == 0)
                    items_.back().flags |= FL_MENU_DIVIDER;
                break;
            case TMenuRow::End:
                // An End without an open popup is skipped, as its null entry would end the whole
                // bar early.
                if (depth > 0) {
                    items_.push_back(blank());
                    --depth;
                }
                break;
        }
    }
    // Popups left open are closed here; one more null entry then ends the bar itself.
    for (; depth > 0; --depth) items_.push_back(blank());
    items_.push_back(blank());
    // FLTK keeps this pointer and does not copy the array, so items_ must not grow afterwards.
    Fl_Menu_::menu(items_.data());
    PlaceHelpMenu();
}

int MenuBar::handle(int event) {
    if (event == FL_PUSH && Fl::event_button() != FL_LEFT_MOUSE)
        return 0;
    return Fl_Menu_Bar::handle(event);
}

void MenuBar::resize(int x, int y, int w, int h) {
    // The base class goes first because PlaceHelpMenu reads the new w().
    Fl_Menu_Bar::resize(x, y, w, h);
    PlaceHelpMenu();
}

void MenuBar::PlaceHelpMenu() {
    if (fillerIndex_ < 0)
        return;
    // The item may still point into fillerWidth_, whose buffer the assignment below can replace.
    // The text must not be null either, or the walk over the titles would stop here.
    items_[fillerIndex_].text = "0";
    // Both margins and the filler's own padding. With a bar of 400 and titles measuring 30 and 34,
    // used is 28 + 46 + 50 = 124 and the filler 276, so the help title ends at 394. When the
    // titles need more than the bar has, the filler shrinks to 0.
    int used = kMenuBarLeft + kMenuBarRight + kMenuTitlePadding;
    for (const Fl_Menu_Item* m = menu(); m != nullptr && m->text != nullptr; m = m->next())
        if (m != &items_[fillerIndex_])
            used += m->measure(nullptr, this) + kMenuTitlePadding;
    fillerWidth_ = std::to_string(std::max(0, w() - used));
    items_[fillerIndex_].text = fillerWidth_.c_str();
    redraw();
}

// The filler has an entry of its own, and one extra value at the end gives the x where the last
// title stops.
std::vector<int> MenuBar::TopLevelPositions() const {
    std::vector<int> positions;
    int x = this->x() + kMenuBarLeft;
    for (const Fl_Menu_Item* m = menu(); m != nullptr && m->text != nullptr; m = m->next()) {
        positions.push_back(x);
        x += m->measure(nullptr, this) + kMenuTitlePadding;
    }
    positions.push_back(x);
    return positions;
}

}  // namespace platform
