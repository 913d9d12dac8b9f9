// gtest must come before the FLTK headers, whose Xlib defines None.
// clang-format off
#include <gtest/gtest.h>
#include "fixture.h"
// clang-format on

#include "platform/testing.h"

namespace fixture {

namespace {

// The rows form a flat list: a Popup or HelpPopup row opens a submenu, and the next End closes it,
// so a popup added without its own End would take in the rows after it. The first item shares
// kIdEditFiles with a button of the window, and the two are told apart by the range of the
// message, CM_FIRST or ID_FIRST.
const TMenuItemTemplate kMenuItems[] = {
    {TMenuRow::Popup, "&Tiedostot"},
    {TMenuRow::Item, "&Muuta tiedostoja", kIdEditFiles},
    {TMenuRow::Separator},
    {TMenuRow::Item, "&Lopetus", CM_EXIT},
    {TMenuRow::End},
    {TMenuRow::Popup, "&Etsi"},
    {TMenuRow::Item, "Etsi &Päiväys"_ansi, 512},
    {TMenuRow::Item, "Etsi &Sana", 511},
    {TMenuRow::Separator},
    {TMenuRow::Item, "&Kello maailmalla", 505},
    {TMenuRow::End},
    {TMenuRow::HelpPopup, "&Apua"},
    {TMenuRow::Item, "&Apua", 510},
    {TMenuRow::Separator},
    {TMenuRow::Item, "&Tietoja", kCmAbout},
    {TMenuRow::End},
};

// Row order is the tab order, not the order on screen: 524 comes first, so the focus starts there
// although 522 and 523 stand above it. Moving rows changes what the Tab test visits.
const TDialogItemTemplate kEditFilesItems[] = {
    {TControlClass::Button, 524, "Syntymäpäivät"_ansi, 20, 43, 64, 12,
     BS_AUTORADIOBUTTON | WS_TABSTOP},
    {TControlClass::Button, 522, "Nimipäivät"_ansi, 20, 20, 64, 12,
     BS_AUTORADIOBUTTON | WS_TABSTOP},
    {TControlClass::Button, 523, "Historia", 20, 31, 64, 12, BS_AUTORADIOBUTTON | WS_TABSTOP},
    {TControlClass::Button, 525, "Muistettava", 20, 55, 64, 12, BS_AUTORADIOBUTTON | WS_TABSTOP},
    {TControlClass::Button, 526, "Päivän sana"_ansi, 20, 67, 64, 12,
     BS_AUTORADIOBUTTON | WS_TABSTOP},
    {TControlClass::Static, -1, "Valitse muutettava tiedosto:", 7, 6, 94, 10, SS_CENTER},
    {TControlClass::Button, 2, "Peruuta", 60, 85, 34, 16, BS_PUSHBUTTON | WS_TABSTOP},
    {TControlClass::Button, 521, "Muuta", 14, 85, 34, 16, BS_DEFPUSHBUTTON | WS_TABSTOP},
};

// Statics 506 and 507 start empty and are filled by the dialog's SetupWindow. With a base height
// of 14 pixels, the 88 units of 506 are 88 * 14 / 8 = 154 pixels, which is eleven lines of 14.
const TDialogItemTemplate kWorldClockItems[] = {
    {TControlClass::Static, -1, "Aika ja päivä muutamissa kaupungeissa:"_ansi, 6, 6, 133, 8,
     SS_LEFT},
    {TControlClass::Button, 1, "OK", 54, 126, 33, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {TControlClass::Static, 506, "", 6, 18, 129, 88, SS_LEFT},
    {TControlClass::Static, 507, "", 7, 115, 129, 8, SS_LEFT},
};

// The prompt is empty here because the caller supplies it. Capitals come from ES_UPPERCASE, but
// the length limit is no part of the template: it follows from the buffer size given to
// TInputDialog, where 25 leaves 24 characters and the terminating zero.
const TDialogItemTemplate kInputItems[] = {
    {TControlClass::Static, 4091, "", 10, 8, 160, 10, SS_LEFT},
    {TControlClass::Edit, 4090, "", 10, 20, 160, 12,
     ES_AUTOHSCROLL | ES_UPPERCASE | WS_BORDER | WS_TABSTOP},
    {TControlClass::Button, 1, "&OK", 47, 42, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {TControlClass::Button, 2, "&Cancel", 93, 42, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

const TMenuTemplate kMenus[] = {{"MENU_1", kMenuItems}};

// Positions and sizes are dialog units, so pixels depend on the font named in the same row: at a
// base of 7 by 14, 108 x 109 units become 189 x 191 pixels. The last entry is keyed by a number
// instead of a name.
const TDialogTemplate kDialogs[] = {
    {"EDITOI_DIALOG", WS_POPUP | WS_CAPTION | WS_SYSMENU, 56, 60, 108, 109, "Muuta tiedostoa",
     "Helv", 8, kEditFilesItems},
    {"DIALOG_1", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 159, 36, 142, 147,
     "Kellomme maailmalla", "helv", 8, kWorldClockItems},
    {32514, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 20, 24, 180, 64, "", "Helv", 8, kInputItems},
};

// A 32 x 32 PNG: a yellow square outlined in black on a transparent ground.
const unsigned char kIconPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x20, 0x08, 0x06, 0x00, 0x00, 0x00, 0x73, 0x7a, 0x7a,
    0xf4, 0x00, 0x00, 0x00, 0x36, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0xed, 0xd6, 0xb1, 0x09, 0x00,
    0x30, 0x0c, 0x03, 0x41, 0xef, 0xbf, 0xb4, 0x32, 0x80, 0x0b, 0x57, 0x26, 0x84, 0xdc, 0x83, 0xfa,
    0x2b, 0x55, 0x25, 0xf5, 0xb2, 0xbc, 0x19, 0x90, 0xec, 0x0c, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0xe0, 0x1d, 0xc0, 0xed, 0x5b, 0xae, 0xbf, 0x3a, 0x2d, 0xf5, 0x02, 0x53, 0xe2,
    0xc3, 0xb4, 0x68, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
};
const TIconPicture kIconPictures[] = {{32, kIconPng}};

// The number 1 is the one GetWindowClass passes to LoadIcon; the two must change together.
const TIconResource kIcons[] = {{1, kIconPictures}};

}  // namespace

const TResourceTable kResources{kMenus, kDialogs, kIcons};

namespace {

// What a test leaves waiting is dropped when it ends, so that it cannot act on the next
// test's windows.
class DropPendingActions : public ::testing::EmptyTestEventListener {
    // The dialog tests, for example, queue a forced close five seconds ahead and normally finish
    // long before it is due; left queued, it would close a later test's dialog.
    void OnTestEnd(const ::testing::TestInfo&) override { platform::CancelRunLaterForTesting(); }
};

// The value only gives the lambda a reason to run during static initialization, which registers
// the listener before any test starts. The listener list takes ownership of the object, so it is
// not deleted here.
const bool kListening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new DropPendingActions);
    return true;
}();

}  // namespace

Fl_Window* ModalWindow() {
    return Fl::modal();
}

// Searches direct children only and returns the first match, or null when there is none or no
// window. The label is compared whole, ampersand included: "&OK" finds the input box's button,
// while "OK" does not.
Fl_Widget* FindByLabel(Fl_Window* window, const std::string& label) {
    if (window == nullptr)
        return nullptr;
    for (int i = 0; i < window->children(); ++i) {
        Fl_Widget* child = window->child(i);
        if (child->label() != nullptr && label == child->label())
            return child;
    }
    return nullptr;
}

Fl_Window* WindowOf(const TWindowsObject* object) {
    return platform::FrameOf(object);
}

TTestWindow::TTestWindow() : TWindow(nullptr, "Almiko") {
    Attr.X = 40;
    Attr.Y = 30;
    Attr.W = 622;
    Attr.H = 458;
    Attr.Style = WS_OVERLAPPEDWINDOW;
    AssignMenu("MENU_1");
    Text = new TEdit(this, kIdText, "", 16, 40, 584, 268, 0, true);
    Label = new TStatic(this, 517, "Tänään on :"_ansi, 16, 12, 104, 20, 0);
    EditFiles = new TButton(this, kIdEditFiles, "Muuta", 14, 352, 84, 32, false);
    Quit = new TButton(this, kIdQuit, "Lopetus", 396, 352, 84, 32, false);
    Help = new TButton(this, 510, "&Apua", 516, 352, 84, 32, false);
}

// The table is built on the first call and shared by all instances. It is chained to the base's
// table, and the offsets keep a control and a menu command with the same id apart.
const TResponseTable& TTestWindow::Responses() const {
    static const TResponseTableOf<TTestWindow> table(
        TWindow::Responses(), {
                                  {ID_FIRST + kIdEditFiles, &TTestWindow::IDEditFiles},
                                  {CM_FIRST + kIdEditFiles, &TTestWindow::CMEditFiles},
                                  {ID_FIRST + kIdQuit, &TTestWindow::IDQuit},
                                  {ID_FIRST + 510, &TTestWindow::IDHelp},
                                  {CM_FIRST + kCmAbout, &TTestWindow::CMAbout},
                                  {WM_FIRST + WM_RBUTTONDOWN, &TTestWindow::WMRButtonDown},
                                  {WM_FIRST + WM_TIMER, &TTestWindow::WMTimer},
                              });
    return table;
}

// A message handed on by CMEditFiles still carries its CM_ number, which is how the log tells a
// menu choice from a button press. The entry is written before the callback, so it precedes
// whatever the callback logs.
void TTestWindow::IDEditFiles(TMessage& msg) {
    Log.push_back((msg.Message >= CM_FIRST ? "ID from CM " : "ID ") + std::to_string(msg.WParam));
    if (OnEditFiles)
        OnEditFiles();
}

void TTestWindow::CMEditFiles(TMessage& msg) {
    Log.push_back("CM " + std::to_string(msg.Message - CM_FIRST));
    DispatchAMessage(ID_FIRST + kIdEditFiles, msg);
}

void TTestWindow::IDQuit(TMessage&) {
    Log.push_back("quit");
    CloseWindow();
}

void TTestWindow::IDHelp(TMessage&) {
    Log.push_back("help");
}

void TTestWindow::CMAbout(TMessage&) {
    Log.push_back("about");
}

// The low word of LParam is x and the high word y: 0x0014000A is logged as "RBUTTON 10,20".
void TTestWindow::WMRButtonDown(TMessage& msg) {
    Log.push_back("RBUTTON " + std::to_string(LOWORD(msg.LParam)) + "," +
                  std::to_string(HIWORD(msg.LParam)));
}

void TTestWindow::WMTimer(TMessage&) {
    ++Ticks;
}

// Counts refused requests as well, so a test can see that the question was asked even when the
// window stays open.
bool TTestWindow::CanClose() {
    ++CloseAsked;
    return AllowClose;
}

// The base fills the structure first; called last, it could overwrite the icon and background set
// here.
void TTestWindow::GetWindowClass(WNDCLASS& windowClass) {
    TWindow::GetWindowClass(windowClass);
    windowClass.hIcon = LoadIcon(GetApplication()->hInstance, 1);
    // Windows takes a system colour as a brush in the form of its index plus one, so that index 0
    // is not mistaken for no brush.
    windowClass.hbrBackground = COLOR_INACTIVEBORDER + 1;
}

// InitMainWindow has to come first, as it provides the MainWindow that is cast and created here.
// Null means a main window of another type or a failed creation, so callers assert on the result
// before using it.
TTestWindow* ShowTestWindow(TApplication& app) {
    app.InitMainWindow();
    auto* window = dynamic_cast<TTestWindow*>(app.MainWindow);
    if (window == nullptr || app.MakeWindow(window) == nullptr)
        return nullptr;
    WindowOf(window)->show();
    platform::Settle();
    return window;
}

}  // namespace fixture
