#include "platform/templates.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <strings.h>

#include <cmath>

#include "platform/widgets.h"

bool TResourceId::Matches(const TResourceId& other) const {
    if (name_ != nullptr || other.name_ != nullptr)
        return name_ != nullptr && other.name_ != nullptr && strcasecmp(name_, other.name_) == 0;
    return number_ == other.number_;
}

const TMenuTemplate* TResourceTable::FindMenu(const TResourceId& name) const {
    for (const TMenuTemplate& menu : Menus)
        if (menu.Name.Matches(name))
            return &menu;
    return nullptr;
}

const TDialogTemplate* TResourceTable::FindDialog(const TResourceId& name) const {
    for (const TDialogTemplate& dialog : Dialogs)
        if (dialog.Name.Matches(name))
            return &dialog;
    return nullptr;
}

const TIconResource* TResourceTable::FindIcon(int id) const {
    for (const TIconResource& icon : Icons)
        if (icon.Id == id)
            return &icon;
    return nullptr;
}

namespace platform {

// A point is 1/72 inch and the screen is taken as 96 pixels per inch, as the templates were
// designed for; FLTK sizes are pixels.
Fl_Fontsize DialogFontSize(int pointSize) {
    if (pointSize <= 0)
        pointSize = 8;
    return static_cast<Fl_Fontsize>(std::lround(pointSize * 96.0 / 72.0));
}

}  // namespace platform

// The average width is measured over the 52 letters and rounded as Windows does it, so that a
// template's texts fit their controls as they were designed to.
TDialogUnits GetDialogUnits(const char* /*fontName*/, int pointSize) {
    platform::OpenDisplay();
    fl_font(platform::kDialogFont, platform::DialogFontSize(pointSize));
    const int letters =
        static_cast<int>(fl_width("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return TDialogUnits{(letters / 26 + 1) / 2, fl_height()};
}
