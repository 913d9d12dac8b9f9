// Menus, dialog templates and icons as data: the program's resources are static tables of these
// rows, and the framework builds its widgets from them. Every text in them is Windows-1252.
#pragma once

#include <span>

#include "platform/wintypes.h"

// A resource's name ("MENU_1", "EDITOI_DIALOG") or number (32514, icon 1).
class TResourceId {
  public:
    constexpr TResourceId(const char* name) : name_(name) {}
    constexpr TResourceId(int number) : number_(number) {}
    // Names compare without regard to case, numbers by value; a name never equals a number.
    bool Matches(const TResourceId& other) const;
    constexpr const char* Name() const { return name_; }
    constexpr int Number() const { return number_; }

  private:
    const char* name_ = nullptr;
    int number_ = 0;
};

// The kind of one row of a menu template.
enum class TMenuRow {
    Popup,      // a drop-down menu; its items follow until the matching End
    HelpPopup,  // a drop-down menu placed at the right end of the bar
    Item,       // a command: Text and Id (the command number)
    Separator,  // a line between items
    End,        // closes the innermost Popup
};

// One row of a menu template; texts carry their mnemonic as "&x".
struct TMenuItemTemplate {
    TMenuRow Row;
    const char* Text = nullptr;
    unsigned Id = 0;
};

// A menu resource: the rows in order, drop-downs nested by Popup ... End.
struct TMenuTemplate {
    TResourceId Name;
    std::span<const TMenuItemTemplate> Items;
};

// The window class of one dialog control.
enum class TControlClass { Button, Static, Edit };

// One control of a dialog template: position and size in dialog units, style bits
// (BS_AUTORADIOBUTTON, BS_DEFPUSHBUTTON, SS_CENTER, ES_UPPERCASE, WS_TABSTOP, ...).
struct TDialogItemTemplate {
    TControlClass Class;
    int Id;
    const char* Text;
    int X, Y, CX, CY;
    unsigned long Style = 0;
};

// A dialog resource: position (relative to the owner's client area) and size in dialog units;
// the font's name and point size give the dialog units their size. Items in tab order.
struct TDialogTemplate {
    TResourceId Name;
    unsigned long Style;
    int X, Y, CX, CY;
    const char* Caption;
    const char* FontName;
    int FontSize;
    std::span<const TDialogItemTemplate> Items;
};

// One picture of an icon: a square of that many pixels, as PNG data.
struct TIconPicture {
    int Size;
    std::span<const unsigned char> Png;
};

// An icon resource: the same picture at several sizes, so that the window manager can choose
// one for the screen's scale.
struct TIconResource {
    int Id;
    std::span<const TIconPicture> Pictures;
};

// Everything a program's resources hold; a pointer to it is the instance handle (HINSTANCE).
struct TResourceTable {
    std::span<const TMenuTemplate> Menus;
    std::span<const TDialogTemplate> Dialogs;
    std::span<const TIconResource> Icons;

    // The resource of that name or number, or nullptr.
    const TMenuTemplate* FindMenu(const TResourceId& name) const;
    const TDialogTemplate* FindDialog(const TResourceId& name) const;
    const TIconResource* FindIcon(int id) const;
};

// Dialog units to pixels for the font a dialog template names: x px = x * base width / 4,
// y px = y * base height / 8, where the base units are the font's average character width and
// its height as the toolkit draws it. These are the program's own pixels; the framework scales
// them with everything else it places.
struct TDialogUnits {
    int BaseWidth;   // average character width in pixels
    int BaseHeight;  // character height in pixels
    constexpr int X(int units) const { return (units * BaseWidth + 2) / 4; }
    constexpr int Y(int units) const { return (units * BaseHeight + 4) / 8; }
};

// The base units of the toolkit font that stands for a template's font ("Helv" 8 point).
TDialogUnits GetDialogUnits(const char* fontName, int pointSize);
