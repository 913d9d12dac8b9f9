#include "shell/mainwindow.h"

#include <algorithm>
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

// Copies text into an input box's buffer, cut to what it holds, always terminated.
void Assign(char (&buffer)[TAlmanacWindow::kInputSize], std::string_view text) {
    const std::size_t length = std::min(text.size(), sizeof buffer - 1);
    std::copy_n(text.data(), length, buffer);
    buffer[length] = '\0';
}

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
                               const almanac::Clock& clock, std::string dayFolder)
    : TWindow(parent, title), clock_(clock), view_(clock, std::move(dayFolder)) {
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
    AssignMenu(MAIN_MENU);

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
        platform::ReportFailure("editori päättyi heti virheeseen", failure.command,
                                platform::DescribeEnd(failure.status));
        MessageBox(HWindow, kEditorFailed, "Virhe", MB_OK);
    });
    if (SetTimer(HWindow, kTimerId, kTimerPeriodMs, nullptr) == 0) {
        MessageBox(HWindow, "Ajastinvirhe", "Virhe", MB_OK);
        PostQuitMessage(1);
        return;
    }
    GetClientRect(HWindow, &firstClient_);
    TimerTick();
    SendDlgItemMessage(HWindow, ID_DAYTEXT, EM_SETREADONLY, TRUE, 0);
    Show(view_.Start());
    // From now on the view follows the day files; where the folder cannot be watched, F5 and the
    // right click still bring what they hold.
    std::vector<std::string> names;
    names.reserve(almanac::DayFileTable.size());
    for (const almanac::DayFile& file : almanac::DayFileTable) names.emplace_back(file.fileName);
    folderWatch_ = std::make_unique<platform::FolderWatch>(DayFolder(), std::move(names),
                                                           [this] { RecomposeView(); });
}

bool TAlmanacWindow::CanClose() {
    if (MessageBox(HWindow, "Haluatko jo lopettaa?", "ALMIKO", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    WinHelp(HWindow, kHelpFile, HELP_QUIT, 0);
    return true;
}

void TAlmanacWindow::FormatDate(std::string& buffer, almanac::DateKind kind) {
    almanac::FormatDate(clock_, buffer, kind);
}

void TAlmanacWindow::RefreshDayText(bool search, bool periodic) {
    ShowView(search, periodic, false);
}

void TAlmanacWindow::Show(const almanac::ViewRequest& request) {
    if (request.refusal != almanac::Refusal::None) {
        if (almanac::WindowSays(request.refusal))
            MessageBox(HWindow, almanac::kRefusalText, almanac::kRefusalCaption,
                       MB_ICONINFORMATION | MB_OK);
        return;
    }
    if (request.dateLine) {
        DateLabel->SetText(request.dateLine->label.c_str());
        DateLine->SetText(request.dateLine->text.c_str());
    }
    if (request.again)
        ShowView(request.search, request.periodic, true);
    else
        RefreshDayText(request.search, request.periodic);
}

void TAlmanacWindow::ShowView(bool search, bool periodic, bool keepScroll) {
    std::string text;
    SetCursor(WaitCursor);
    ComposeDayText(text, search, periodic);
    if (keepScroll)
        DayText->SetTextKeepingView(text.c_str());
    else
        DayText->SetText(text.c_str());
    SetCursor(ArrowCursor);
}

void TAlmanacWindow::RecomposeView() {
    if (HWindow != nullptr)
        Show(view_.Recompose());
}

void TAlmanacWindow::ComposeDayText(std::string& out, bool search, bool periodic) {
    out = view_.Compose(search, periodic);
}

// Renews the clock, and rolls the view over to the new today when it is due.
void TAlmanacWindow::TimerTick() {
    ClockText = almanac::ClockText(clock_.Now());
    if (view_.RollOverDue(ClockText))
        ShowToday();
    ClockDisplay->SetText(ClockText.c_str());
}

int TAlmanacWindow::NormalizeDate(std::string& text) {
    return almanac::NormalizeDate(text);
}

void TAlmanacWindow::ReadSettings() {
    EditorCommand = settings::ReadEditorCommand();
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
    GetApplication()->ExecDialog(
        new TEditFilesDialog(this, EDIT_FILES_DIALOG, EditorCommand, DayFolder()));
}

void TAlmanacWindow::CMEditFiles(TMessage& msg) {
    DispatchAMessage(ID_FIRST + ID_EDITFILES, msg);
}

void TAlmanacWindow::IDShowDate(TMessage&) {
    char input[kInputSize];
    Assign(input, view_.DateInput());
    if (ProposeSelection(input))
        view_.ProposeDate(input);
    if (AskInput("Näytä päivä"_ansi, "Näytettävä päiväys:"_ansi, input))
        Show(view_.Date(input));
}

void TAlmanacWindow::CMShowDate(TMessage& msg) {
    DispatchAMessage(ID_FIRST + ID_SHOWDATE, msg);
}

void TAlmanacWindow::IDSearch(TMessage&) {
    char input[kInputSize];
    if (!ProposeSelection(input))
        Assign(input, almanac::kSearchProposal);
    if (AskInput("Etsintä"_ansi, "Etsittävä sana:"_ansi, input))
        Show(view_.Search(input));
}

void TAlmanacWindow::CMSearch(TMessage& msg) {
    DispatchAMessage(ID_FIRST + ID_SEARCH, msg);
}

// The help document of the day-file folder, when it holds one that the viewer takes, else the
// installed one: the viewer looks for the same name there. The folder's path is handed over as
// its bytes, whatever they are.
void TAlmanacWindow::IDHelp(TMessage&) {
    const std::string document =
        DayFolder().empty() ? std::string(kHelpFile) : DayFolder() + "/" + kHelpFile;
    WinHelp(HWindow, document.c_str(), HELP_INDEX, 0);
}

void TAlmanacWindow::CMHelp(TMessage& msg) {
    DispatchAMessage(ID_FIRST + ID_HELP, msg);
}

void TAlmanacWindow::IDQuit(TMessage&) {
    CloseWindow();
}

void TAlmanacWindow::CMWorldClock(TMessage&) {
    GetApplication()->ExecDialog(new TWorldClockDialog(this, WORLD_CLOCK_DIALOG, clock_));
}

// The credits, and the folder the day files are read from, for a user who wants to find them.
void TAlmanacWindow::CMAbout(TMessage&) {
    const std::string shown = almanac::PathIn1252(DayFolder());
    const std::string text = std::string(kAboutText) + "\n\n" + "Päivätiedostot kansiossa:"_ansi +
                             "\n" + (shown.empty() ? "." : shown);
    MessageBox(HWindow, text.c_str(), "ALMIKO", MB_ICONINFORMATION | MB_OK);
}

void TAlmanacWindow::ShowToday() {
    Show(view_.Today());
}

bool TAlmanacWindow::ProposeSelection(char (&input)[kInputSize]) {
    int start = 0;
    int end = 0;
    DayText->GetSelection(start, end);
    if (end > start + kInputChars)
        end = start + kInputChars;
    if (start >= end)
        return false;
    char proposal[kInputSize];
    int length = DayText->GetSubText(proposal, sizeof proposal, start, end);
    // Lines of the day text end in CR LF, so the clamp can end the proposal between the two.
    // The lone CR is dropped: the box then gets no half line break and the proposal fits.
    if (length > 0 && proposal[length - 1] == '\r')
        proposal[--length] = '\0';
    if (length <= 0)
        return false;
    Assign(input, std::string_view(proposal, static_cast<std::size_t>(length)));
    return true;
}

bool TAlmanacWindow::AskInput(const char* caption, const char* prompt, char (&buffer)[kInputSize]) {
    return GetApplication()->ExecDialog(
               new TInputDialog(this, caption, prompt, buffer, sizeof buffer)) == IDOK;
}
