#include "resources/resources.h"

#include "charset/literal.h"
#include "platform/input_dialog.h"
#include "platform/wintypes.h"

namespace {

// Icon 1, rendered from almiko.svg at the sizes a window offers (kIconPictures).
#include "resources/icon_pictures.inc"

constexpr TMenuItemTemplate kMainMenu[] = {
    {TMenuRow::Popup, "&Tiedostot"},
    {TMenuRow::Item, "&Muuta tiedostoja", ID_EDITFILES},
    {TMenuRow::Separator},
    {TMenuRow::Item, "&Lopetus", CM_EXIT},
    {TMenuRow::End},
    {TMenuRow::Popup, "&Etsi"},
    {TMenuRow::Item, "Etsi &Päiväys"_ansi, ID_SHOWDATE},
    {TMenuRow::Item, "Etsi &Sana", ID_SEARCH},
    {TMenuRow::Separator},
    {TMenuRow::Item, "&Kello maailmalla", CM_WORLDCLOCK},
    {TMenuRow::End},
    {TMenuRow::HelpPopup, "&Apua"},
    {TMenuRow::Item, "&Apua", ID_HELP},
    {TMenuRow::Separator},
    {TMenuRow::Item, "&Tietoja", CM_ABOUT},
    {TMenuRow::End},
};

constexpr TMenuTemplate kMenus[] = {
    {MAIN_MENU, kMainMenu},
};

constexpr unsigned long kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP;

// The template order is the tab order; on screen the radio buttons stand by their y.
constexpr TDialogItemTemplate kEditFilesItems[] = {
    {TControlClass::Button, ID_BIRTHDAYS, "Syntymäpäivät"_ansi, 20, 43, 64, 12, kRadio},
    {TControlClass::Button, ID_NAMEDAYS, "Nimipäivät"_ansi, 20, 20, 64, 12, kRadio},
    {TControlClass::Button, ID_HISTORY, "Historia", 20, 31, 64, 12, kRadio},
    {TControlClass::Button, ID_REMINDERS, "Muistettava", 20, 55, 64, 12, kRadio},
    {TControlClass::Button, ID_WORDOFDAY, "Päivän sana"_ansi, 20, 67, 64, 12, kRadio},
    {TControlClass::Static, -1, "Valitse muutettava tiedosto:", 7, 6, 94, 10, SS_CENTER},
    {TControlClass::Button, IDCANCEL, "Peruuta", 60, 85, 34, 16, BS_PUSHBUTTON | WS_TABSTOP},
    {TControlClass::Button, ID_OPENEDITOR, "Muuta", 14, 85, 34, 16, BS_DEFPUSHBUTTON | WS_TABSTOP},
};

constexpr TDialogItemTemplate kWorldClockItems[] = {
    {TControlClass::Static, -1, "Aika ja päivä muutamissa kaupungeissa:"_ansi, 6, 6, 133, 8,
     SS_LEFT},
    {TControlClass::Button, IDOK, "OK", 54, 126, 33, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {TControlClass::Static, ID_CLOCKLIST, "", 6, 18, 129, 88, SS_LEFT},
    {TControlClass::Static, ID_LOCALTIME, "", 7, 115, 129, 8, SS_LEFT},
};

// The framework's input box: TInputDialog fills in the caption, the prompt and the text.
constexpr TDialogItemTemplate kInputItems[] = {
    {TControlClass::Static, TInputDialog::PromptId, "", 10, 8, 160, 10, SS_LEFT},
    {TControlClass::Edit, TInputDialog::EditId, "", 10, 20, 160, 12,
     WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_UPPERCASE},
    {TControlClass::Button, IDOK, "&OK", 47, 42, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {TControlClass::Button, IDCANCEL, "&Cancel", 93, 42, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

constexpr TDialogTemplate kDialogs[] = {
    {EDIT_FILES_DIALOG, WS_POPUP | WS_CAPTION | WS_SYSMENU, 56, 60, 108, 109, "Muuta tiedostoa",
     "Helv", 8, kEditFilesItems},
    {WORLD_CLOCK_DIALOG, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 159, 36, 142, 147,
     "Kellomme maailmalla", "helv", 8, kWorldClockItems},
    {TInputDialog::TemplateId, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 20, 24, 180, 64, "", "Helv",
     8, kInputItems},
};

constexpr TIconResource kIcons[] = {
    {ID_ALMIKO_ICON, kIconPictures},
};

}  // namespace

const TResourceTable AlmikoResources{kMenus, kDialogs, kIcons};
