#include "shell/mainwindow.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "almanac/datekeys.h"
#include "almanac/dayfiles.h"
#include "almanac/dayfolder.h"
#include "almanac/daytext.h"
#include "almanac/typeddate.h"
#include "resources/ids.h"
#include "shell/editfiles.h"
#include "shell/settings.h"
#include "shell/worldclockdlg.h"
#include "system/failure_report.h"

namespace {

constexpr const char* kHelpFile = "ALMIKO.HLP";
constexpr int kInputChars = static_cast<int>(almanac::kInputLimit);

constexpr const char* kAboutText =
    "Almiko – päivän almanakka ja muistuttaja\n"
    "Versio " ALMIKO_VERSION
    "\n\n"
    "Näyttää päivän nimipäivät, tapahtumat historiassa, syntymäpäivät, muistettavat ja päivän "
    "sanan omista päivätiedostoistasi, ja kellonajat maailmalla."_ansi;

// Where a control stands at the window's first size, and how it follows a larger window: it
// moves right by share / 2 of the added width and down by share / 2 of the added height; the
// day text takes all of both.
struct ControlPlace {
    int x, y, w, h;
    int rightShare, downShare;
    bool grows;
};

constexpr ControlPlace kDayTextPlace{16, 40, 584, 268, 0, 0, true};
constexpr ControlPlace kDateLabelPlace{16, 12, 104, 20, 0, 0, false};
constexpr ControlPlace kDateLinePlace{120, 12, 328, 20, 0, 0, false};
// The clock stands by the top right corner.
constexpr ControlPlace kClockLabelPlace{448, 12, 100, 20, 2, 0, false};
constexpr ControlPlace kClockPlace{536, 12, 64, 20, 2, 0, false};
// The buttons stand by the bottom: the outer two by their corners, the middle three centred.
constexpr ControlPlace kEditFilesPlace{14, 352, 84, 32, 0, 2, false};
constexpr ControlPlace kShowDatePlace{140, 352, 84, 32, 1, 2, false};
constexpr ControlPlace kSearchPlace{268, 352, 84, 32, 1, 2, false};
constexpr ControlPlace kQuitPlace{396, 352, 84, 32, 1, 2, false};
constexpr ControlPlace kHelpPlace{516, 352, 84, 32, 2, 2, false};

TStatic* MakeStatic(TWindowsObject* parent, int id, const char* text, const ControlPlace& place,
                    int textLen) {
    return new TStatic(parent, id, text, place.x, place.y, place.w, place.h, textLen);
}

TButton* MakeButton(TWindowsObject* parent, int id, const char* text, const ControlPlace& place) {
    return new TButton(parent, id, text, place.x, place.y, place.w, place.h, false);
}

}  // namespace

TAlmanacWindow::TAlmanacWindow(TWindowsObject* parent, const char* title,
                               const almanac::Clock& clock)
    : TWindow(parent, title), clock_(clock) {
    // Centred on the desktop. The top is centred with 442 of the window's 458 pixels, which puts
    // the window 8 pixels below the middle; its users know it there.
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    WindowLeft = static_cast<std::int16_t>((desktop.right - kWidth) / 2);
    WindowTop = static_cast<std::int16_t>((desktop.bottom - kCentringHeight) / 2);
    Attr.X = WindowLeft;
    Attr.Y = WindowTop;
    Attr.W = kWidth;
    Attr.H = kHeight;
    Attr.Style = WS_OVERLAPPEDWINDOW;
    AssignMenu("MENU_1");

    // Creation order is stacking and tab order. The multi-line edit has its border, both scroll
    // bars and no word wrap; it is made read-only once it exists.
    const ControlPlace& t = kDayTextPlace;
    DayText = new TEdit(this, ID_DAYTEXT, "", t.x, t.y, t.w, t.h, 0, true);
    DateLabel = MakeStatic(this, ID_DATELABEL, "Tänään on :"_ansi, kDateLabelPlace, 12);
    DateLine = MakeStatic(this, ID_DATETEXT, "", kDateLinePlace, 80);
    ClockLabel = MakeStatic(this, -1, "Kello on :", kClockLabelPlace, 11);
    ClockDisplay = MakeStatic(this, ID_CLOCK, "", kClockPlace, 6);
    EditFilesButton = MakeButton(this, ID_EDITFILES, "Muuta", kEditFilesPlace);
    ShowDateButton = MakeButton(this, ID_SHOWDATE, "NäytäPvm"_ansi, kShowDatePlace);
    SearchButton = MakeButton(this, ID_SEARCH, "Etsi ", kSearchPlace);
    QuitButton = MakeButton(this, ID_QUIT, "Lopetus", kQuitPlace);
    HelpButton = MakeButton(this, ID_HELP, "Apua", kHelpPlace);
}

TAlmanacWindow::~TAlmanacWindow() {
    folderWatch_.reset();
    platform::SetStartFailureHandler({});
}

const TResponseTable& TAlmanacWindow::Responses() const {
    static const TResponseTableOf<TAlmanacWindow> table(
        TWindow::Responses(), {
                                  {WM_FIRST + WM_TIMER, &TAlmanacWindow::WMTimer},
                                  {WM_FIRST + WM_RBUTTONDOWN, &TAlmanacWindow::WMRButtonDown},
                                  {WM_FIRST + WM_SIZE, &TAlmanacWindow::WMSize},
                                  {WM_FIRST + WM_KEYDOWN, &TAlmanacWindow::WMKeyDown},
                                  {ID_FIRST + ID_EDITFILES, &TAlmanacWindow::IDEditFiles},
                                  {CM_FIRST + ID_EDITFILES, &TAlmanacWindow::CMEditFiles},
                                  {ID_FIRST + ID_SHOWDATE, &TAlmanacWindow::IDShowDate},
                                  {CM_FIRST + ID_SHOWDATE, &TAlmanacWindow::CMShowDate},
                                  {ID_FIRST + ID_SEARCH, &TAlmanacWindow::IDSearch},
                                  {CM_FIRST + ID_SEARCH, &TAlmanacWindow::CMSearch},
                                  {ID_FIRST + ID_HELP, &TAlmanacWindow::IDHelp},
                                  {CM_FIRST + ID_HELP, &TAlmanacWindow::CMHelp},
                                  {ID_FIRST + ID_QUIT, &TAlmanacWindow::IDQuit},
                                  {CM_FIRST + CM_WORLDCLOCK, &TAlmanacWindow::CMWorldClock},
                                  {CM_FIRST + CM_ABOUT, &TAlmanacWindow::CMAbout},
                              });
    return table;
}

const char* TAlmanacWindow::GetClassName() {
    return "WAlmikoCls";
}

void TAlmanacWindow::GetWindowClass(WNDCLASS& windowClass) {
    TWindow::GetWindowClass(windowClass);
    const TApplication* application = GetApplication();
    windowClass.hIcon =
        LoadIcon(application != nullptr ? application->hInstance : nullptr, ID_ALMIKO_ICON);
    windowClass.hbrBackground = COLOR_INACTIVEBORDER + 1;
}

void TAlmanacWindow::SetupWindow() {
    TWindow::SetupWindow();
    ArrowCursor = LoadCursor(nullptr, IDC_ARROW);
    WaitCursor = LoadCursor(nullptr, IDC_WAIT);
    ReadSettings();
    // An editor that fails in its first seconds is reported as one that could not start. The
    // dialog that started it has closed by then; the message belongs to this window.
    platform::SetStartFailureHandler([this](const platform::StartFailure& failure) {
        const std::string why = platform::DescribeEnd(failure.status);
        platform::ReportFailure("editori päättyi heti virheeseen", failure.command, why);
        MessageBox(HWindow, EditorFailedText("editori päättyi heti virheeseen: " + why).c_str(),
                   "Virhe", MB_OK);
    });
    FormatDate(TodayText, almanac::kLongDate);
    DateLine->SetText(TodayText.c_str());
    if (SetTimer(HWindow, kTimerId, kTimerPeriodMs, nullptr) == 0) {
        MessageBox(HWindow, "Ajastinvirhe", "Virhe", MB_OK);
        PostQuitMessage(1);
        return;
    }
    GetClientRect(HWindow, &firstClient_);
    TimerTick();
    TakeTodaysKey();
    globals::Assign(globals::DateInput, globals::CurrentKey);
    SendDlgItemMessage(HWindow, ID_DAYTEXT, EM_SETREADONLY, TRUE, 0);
    RefreshDayText(false, true);
    // From now on the view follows the day files; where the folder cannot be watched, F5 and the
    // right click still bring what they hold.
    std::vector<std::string> names;
    names.reserve(almanac::DayFileTable.size());
    for (const almanac::DayFile& file : almanac::DayFileTable) names.emplace_back(file.fileName);
    folderWatch_ = std::make_unique<platform::FolderWatch>(globals::DayFolder, std::move(names),
                                                           [this] { RecomposeView(); });
}

bool TAlmanacWindow::CanClose() {
    if (MessageBox(HWindow, "Haluatko jo lopettaa?", "ALMIKO", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    WinHelp(HWindow, kHelpFile, HELP_QUIT, 0);
    return true;
}

void TAlmanacWindow::FormatDate(std::string& buffer, int kind) {
    almanac::FormatDate(clock_, buffer, kind);
}

void TAlmanacWindow::RefreshDayText(bool search, bool periodic) {
    ShowView(search, periodic, false);
}

void TAlmanacWindow::ShowView(bool search, bool periodic, bool keepScroll) {
    ScanTotal = 0;
    std::string text;
    SetCursor(WaitCursor);
    ComposeDayText(text, search, periodic);
    if (keepScroll)
        DayText->SetTextKeepingView(text.c_str());
    else
        DayText->SetText(text.c_str());
    SetCursor(ArrowCursor);
    shownKey_ = globals::CurrentKey;
    shownSearch_ = search;
    shownPeriodic_ = periodic;
}

// The key of the view on show, which a refused search word may have replaced in CurrentKey
// without a new view, is the one composed again. Today's view of a day that has gone (no tick
// came since midnight, as on a machine that slept through it) is the new day's, as the next tick
// would make it: its date key and its weekly and monthly keys are of one day.
void TAlmanacWindow::RecomposeView() {
    if (HWindow == nullptr)
        return;
    if (shownPeriodic_ && !shownSearch_) {
        std::string today;
        FormatDate(today, almanac::kCompactDate);
        if (today != todayViewDate_) {
            ShowToday();
            return;
        }
    }
    globals::Assign(globals::CurrentKey, shownKey_);
    ShowView(shownSearch_, shownPeriodic_, true);
}

void TAlmanacWindow::ComposeDayText(std::string& out, bool search, bool periodic) {
    almanac::ComposeDayText(clock_, globals::DayFolder, globals::CurrentKey, search, periodic,
                            ScanTotal, out);
}

std::string TAlmanacWindow::CopyField(std::string_view src, std::size_t start, std::size_t length) {
    return almanac::CopyField(src, start, length);
}

// Renews the clock. The view rolls over to the new today at 0:00 as it always has, and also on
// the first tick after the date has changed since today's view was composed: a machine that
// slept or was too busy over midnight gets no tick in that minute.
void TAlmanacWindow::TimerTick() {
    globals::Assign(globals::ClockText, almanac::ClockText(clock_.Now()));
    std::string today;
    FormatDate(today, almanac::kCompactDate);
    const bool dateChanged = !todayViewDate_.empty() && today != todayViewDate_;
    if (std::strcmp(globals::ClockText, "0:00") == 0 || dateChanged)
        ShowToday();
    ClockDisplay->SetText(globals::ClockText);
}

int TAlmanacWindow::NormalizeDate(std::string& text) {
    return almanac::NormalizeDate(text);
}

void TAlmanacWindow::ReadSettings() {
    globals::EditorCommand = settings::ReadEditorCommand();
}

int TAlmanacWindow::CheckDateChars(std::string_view text) {
    return almanac::CheckDateChars(text);
}

void TAlmanacWindow::WMTimer(TMessage&) {
    TimerTick();
}

void TAlmanacWindow::WMRButtonDown(TMessage&) {
    ShowToday();
}

// A larger window gives the day text the added width and height; the other controls keep their
// places by the edges they stand by. Below the first size (which the window does not allow)
// everything stays as at the first size.
void TAlmanacWindow::WMSize(TMessage& msg) {
    if (firstClient_.right == 0)
        return;  // before the window is set up
    const int wider = std::max(0, static_cast<int>(LOWORD(msg.LParam)) - firstClient_.right);
    const int taller = std::max(0, static_cast<int>(HIWORD(msg.LParam)) - firstClient_.bottom);
    const std::pair<TControl*, const ControlPlace*> controls[] = {
        {DayText, &kDayTextPlace},         {DateLabel, &kDateLabelPlace},
        {DateLine, &kDateLinePlace},       {ClockLabel, &kClockLabelPlace},
        {ClockDisplay, &kClockPlace},      {EditFilesButton, &kEditFilesPlace},
        {ShowDateButton, &kShowDatePlace}, {SearchButton, &kSearchPlace},
        {QuitButton, &kQuitPlace},         {HelpButton, &kHelpPlace},
    };
    for (const auto& [control, place] : controls) {
        const int grownW = place->grows ? wider : 0;
        const int grownH = place->grows ? taller : 0;
        MoveWindow(control, place->x + wider * place->rightShare / 2,
                   place->y + taller * place->downShare / 2, place->w + grownW, place->h + grownH,
                   true);
    }
}

void TAlmanacWindow::WMKeyDown(TMessage& msg) {
    if (msg.WParam == VK_F5)
        RecomposeView();
}

void TAlmanacWindow::IDEditFiles(TMessage&) {
    GetApplication()->ExecDialog(new TEditFilesDialog(this, "EDITOI_DIALOG"));
}

void TAlmanacWindow::CMEditFiles(TMessage& msg) {
    DispatchAMessage(ID_FIRST + ID_EDITFILES, msg);
}

void TAlmanacWindow::IDShowDate(TMessage&) {
    ProposeSelection(globals::DateInput);
    if (!AskInput("Näytä päivä"_ansi, "Näytettävä päiväys:"_ansi, globals::DateInput))
        return;
    if (std::strlen(globals::DateInput) < almanac::kShortestDate)
        return;
    std::string date = globals::DateInput;
    const int rejected = NormalizeDate(date);
    globals::Assign(globals::DateInput, date);
    if (rejected != 0) {
        MessageBox(HWindow, "Tarkista syöttösi!"_ansi, "Virhe?", MB_ICONINFORMATION | MB_OK);
        return;
    }
    globals::Assign(globals::CurrentKey, globals::DateInput);
    DateLabel->SetText("Päiväys:"_ansi);
    const std::string line =
        std::string("Päivä, jonka tapahtumat näytän: "_ansi) + globals::CurrentKey;
    DateLine->SetText(line.c_str());
    RefreshDayText(false, false);
}

void TAlmanacWindow::CMShowDate(TMessage& msg) {
    DispatchAMessage(ID_FIRST + ID_SHOWDATE, msg);
}

void TAlmanacWindow::IDSearch(TMessage&) {
    if (!ProposeSelection(globals::SearchInput))
        globals::Assign(globals::SearchInput, "Etsitty");
    if (!AskInput("Etsintä"_ansi, "Etsittävä sana:"_ansi, globals::SearchInput))
        return;
    globals::Assign(globals::CurrentKey, globals::SearchInput);
    if (std::strlen(globals::CurrentKey) >= almanac::kShortestWord)
        RefreshDayText(true, false);
    else
        MessageBox(HWindow, "Tarkista syöttösi!"_ansi, "Virhe?", MB_ICONINFORMATION | MB_OK);
}

void TAlmanacWindow::CMSearch(TMessage& msg) {
    DispatchAMessage(ID_FIRST + ID_SEARCH, msg);
}

// The help document of the day-file folder, when it holds one that the viewer takes, else the
// installed one: the viewer looks for the same name there. The folder's path is handed over as
// its bytes, whatever they are.
void TAlmanacWindow::IDHelp(TMessage&) {
    const std::string document =
        globals::DayFolder.empty() ? std::string(kHelpFile) : globals::DayFolder + "/" + kHelpFile;
    WinHelp(HWindow, document.c_str(), HELP_INDEX, 0);
}

void TAlmanacWindow::CMHelp(TMessage& msg) {
    DispatchAMessage(ID_FIRST + ID_HELP, msg);
}

void TAlmanacWindow::IDQuit(TMessage&) {
    CloseWindow();
}

void TAlmanacWindow::CMWorldClock(TMessage&) {
    GetApplication()->ExecDialog(new TWorldClockDialog(this, "DIALOG_1", clock_));
}

// The credits, and the folder the day files are read from, for a user who wants to find them.
void TAlmanacWindow::CMAbout(TMessage&) {
    const std::string shown = almanac::PathIn1252(globals::DayFolder);
    const std::string text = std::string(kAboutText) + "\n\n" + "Päivätiedostot kansiossa:"_ansi +
                             "\n" + (shown.empty() ? "." : shown);
    MessageBox(HWindow, text.c_str(), "ALMIKO", MB_ICONINFORMATION | MB_OK);
}

void TAlmanacWindow::ShowToday() {
    FormatDate(TodayText, almanac::kLongDate);
    DateLabel->SetText("Tänään on :"_ansi);
    DateLine->SetText(TodayText.c_str());
    TakeTodaysKey();
    RefreshDayText(false, true);
}

void TAlmanacWindow::TakeTodaysKey() {
    // The date is noted before the key is taken: should the day change in between, the next
    // tick sees the change and composes the view again.
    FormatDate(todayViewDate_, almanac::kCompactDate);
    std::string key;
    FormatDate(key, almanac::kDateKey);
    globals::Assign(globals::CurrentKey, key);
}

bool TAlmanacWindow::ProposeSelection(char (&input)[globals::kKeySize]) {
    int start = 0;
    int end = 0;
    DayText->GetSelection(start, end);
    if (end > start + kInputChars)
        end = start + kInputChars;
    if (start >= end)
        return false;
    char proposal[globals::kKeySize];
    int length = DayText->GetSubText(proposal, sizeof proposal, start, end);
    // Lines of the day text end in CR LF, so the clamp can end the proposal between the two.
    // The lone CR is dropped: the box then gets no half line break and the proposal fits.
    if (length > 0 && proposal[length - 1] == '\r')
        proposal[--length] = '\0';
    if (length <= 0)
        return false;
    globals::Assign(input, std::string_view(proposal, static_cast<std::size_t>(length)));
    return true;
}

bool TAlmanacWindow::AskInput(const char* caption, const char* prompt,
                              char (&buffer)[globals::kKeySize]) {
    return GetApplication()->ExecDialog(
               new TInputDialog(this, caption, prompt, buffer, sizeof buffer)) == IDOK;
}
