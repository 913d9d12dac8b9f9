/*
 * Finds resources by scanning their tables in order, the first match winning, and measures the
 * font that sizes dialog units.
 */
#include "platform/templates.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <strings.h>

#include "platform/internal/display.h"
#include "platform/widgets/fonts.h"

bool TResourceId::Matches(const TResourceId& other) const {
    // One name is enough to make this a name comparison, so a named id, whose number_ stays 0,
    // never equals number 0.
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

TDialogUnits GetDialogUnits(const char* /*fontName*/, int pointSize) {
    platform::OpenDisplay();
    // Sets the current font, which fl_height then measures. With a base width of 6, 10 units
    // become (60 + 2) / 4 = 15 pixels.
    fl_font(platform::kDialogFont, platform::DialogFontSize(pointSize));
    return TDialogUnits{platform::AverageCharWidth(), fl_height()};
}
