// The main window: today's view at start, its layout, the clock with the roll-over to a new
// day, the right click back to today, and the closing question.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "charset/literal.h"
#include "resources/ids.h"
#include "tests/shell/fixture.h"

namespace shelltest {
namespace {

// What Shown() must return for Wednesday noon. Tests that call Start() without setting clock_
// compare against this, so they depend on the fixture's clock standing at that moment.
const Screen kToday{"Tänään on :"_ansi, "Keskiviikko 07.12.1994", "12:00", kTodayText};

TEST_F(ShellTest, StartsWithTodaysView) {
    Start();
    EXPECT_EQ(Shown(), kToday);
    EXPECT_EQ(window_->CurrentKey(), "07.12.");
    EXPECT_EQ(window_->DateInput(), "07.12.");
    EXPECT_TRUE(window_->DayText->IsReadOnly());
    EXPECT_EQ(window_->Title, "Almiko");
    EXPECT_EQ(platform::WindowClassOf(window_), "WAlmikoCls");
    EXPECT_TRUE(HasIcon(window_)) << "icon 1";
}

TEST_F(ShellTest, WindowIsCentredWithItsControlsWhereUsersKnowThem) {
    Start();
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    RECT outer;
    ASSERT_TRUE(GetWindowRect(window_, &outer));
    // The desktop's left and top are 0, so right and bottom serve as its size. On a 1024 x 768
    // desktop this expects left (1024 - 622) / 2 = 201 and top (768 - 442) / 2 = 163. The top is
    // derived from 442, while the outer height checked below is 458.
    EXPECT_EQ(outer.left, (desktop.right - 622) / 2);
    EXPECT_EQ(outer.top, (desktop.bottom - 442) / 2);
    EXPECT_EQ(outer.right - outer.left, 622);
    EXPECT_EQ(outer.bottom - outer.top, 458);

    // A null text means the content is not compared here, only the rectangle. Rectangles are
    // written as position plus size, so 16 + 584 is a right edge of 600 for a width of 584.
    struct Control {
        TWindowsObject* object;
        const char* text;
        RECT rect;  // left, top, right, bottom in the client area below the menu bar
    };
    const Control controls[] = {
        {window_->DayText, nullptr, {16, 40, 16 + 584, 40 + 268}},
        {window_->DateLabel, "Tänään on :"_ansi, {16, 12, 16 + 104, 12 + 20}},
        {window_->DateLine, nullptr, {120, 12, 120 + 328, 12 + 20}},
        {window_->ClockLabel, "Kello on :", {448, 12, 448 + 100, 12 + 20}},
        {window_->ClockDisplay, nullptr, {536, 12, 536 + 64, 12 + 20}},
        {window_->EditFilesButton, "Muuta", {14, 352, 14 + 84, 352 + 32}},
        {window_->ShowDateButton, "NäytäPvm"_ansi, {140, 352, 140 + 84, 352 + 32}},
        {window_->SearchButton, "Etsi ", {268, 352, 268 + 84, 352 + 32}},
        {window_->QuitButton, "Lopetus", {396, 352, 396 + 84, 352 + 32}},
        {window_->HelpButton, "Apua", {516, 352, 516 + 84, 352 + 32}},
    };
    for (const Control& control : controls) {
        char text[256];
        // Longer texts are cut to fit the buffer, which is harmless because the day text is not
        // compared. The trace then names the failing control by its caption.
        GetWindowText(control.object, text, sizeof text);
        SCOPED_TRACE(text);
        if (control.text != nullptr) {
            EXPECT_STREQ(text, control.text);
        }
        const RECT rect = platform::ClientRectOf(control.object);
        // RECT has no equality operator, hence the arrays. The outer parentheses keep the commas
        // inside from splitting the macro's arguments.
        EXPECT_EQ((std::array{rect.left, rect.top, rect.right, rect.bottom}),
                  (std::array{control.rect.left, control.rect.top, control.rect.right,
                              control.rect.bottom}));
    }
    // Creation order is the stacking and tab order.
    std::vector<int> ids;
    for (const TWindowsObject* child : window_->Children()) ids.push_back(child->GetId());
    // Order and number both count: a control that is added, or created at another point, fails
    // here even when its rectangle is right.
    EXPECT_EQ(ids, (std::vector<int>{502, 517, 500, -1, 504, 513, 512, 511, 514, 510}));
}

// Made larger, the day text takes the added width and height; the date stays by the top left
// corner, the clock by the top right, the outer buttons by the bottom corners and the middle ones
// centred at the bottom. Back at the first size everything is where it was.
TEST_F(ShellTest, ALargerWindowGivesTheDayTextTheRoom) {
    Start();
    RECT client;
    ASSERT_TRUE(GetClientRect(window_, &client));
    EXPECT_EQ((std::array{client.right, client.bottom}), (std::array{614, 405}));
    const RECT minimum = platform::MinimumClientRectOf(window_);
    EXPECT_EQ((std::array{minimum.right, minimum.bottom}), (std::array{614, 405}));

    struct Place {
        TWindowsObject* object;
        RECT larger;  // at 201 pixels wider and 101 taller
        RECT first;
    };
    const Place places[] = {
        {window_->DayText, {16, 40, 600 + 201, 308 + 101}, {16, 40, 600, 308}},
        {window_->DateLabel, {16, 12, 120, 32}, {16, 12, 120, 32}},
        {window_->DateLine, {120, 12, 448, 32}, {120, 12, 448, 32}},
        {window_->ClockLabel, {448 + 201, 12, 548 + 201, 32}, {448, 12, 548, 32}},
        {window_->ClockDisplay, {536 + 201, 12, 600 + 201, 32}, {536, 12, 600, 32}},
        {window_->EditFilesButton, {14, 352 + 101, 98, 384 + 101}, {14, 352, 98, 384}},
        {window_->ShowDateButton,
         {140 + 100, 352 + 101, 224 + 100, 384 + 101},
         {140, 352, 224, 384}},
        {window_->SearchButton, {268 + 100, 352 + 101, 352 + 100, 384 + 101}, {268, 352, 352, 384}},
        {window_->QuitButton, {396 + 100, 352 + 101, 480 + 100, 384 + 101}, {396, 352, 480, 384}},
        {window_->HelpButton, {516 + 201, 352 + 101, 600 + 201, 384 + 101}, {516, 352, 600, 384}},
    };
    auto expectPlaces = [&](const char* when, bool larger) {
        for (const Place& place : places) {
            const RECT shown = platform::ClientRectOf(place.object);
            const RECT& expected = larger ? place.larger : place.first;
            EXPECT_EQ((std::array{shown.left, shown.top, shown.right, shown.bottom}),
                      (std::array{expected.left, expected.top, expected.right, expected.bottom}))
                << when << ", control " << place.object->GetId() << " " << place.object->Title;
        }
    };
    platform::ResizeForTesting(window_, 614 + 201, 405 + 101);
    expectPlaces("larger", true);
    platform::ResizeForTesting(window_, 614, 405);
    expectPlaces("back at the first size", false);
    // A window manager that does not keep to the smallest size leaves everything as it was.
    platform::ResizeForTesting(window_, 614 - 200, 405 - 100);
    expectPlaces("made smaller than the first size", false);
}

// At its first size the window's controls keep their screen pixels at every scale, also after
// the window was larger for a while.
TEST_F(ShellTest, AtTheFirstSizeEveryPixelStaysAtEveryScale) {
    for (const double scale : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        platform::UseScaleForTesting(scale);
        Start();
        std::vector<std::array<int, 4>> created;
        for (TWindowsObject* child : window_->Children()) {
            const RECT rect = platform::ScreenRectOf(child);
            created.push_back({rect.left, rect.top, rect.right, rect.bottom});
        }
        // The day text as the layout places it: edges at the scaled positions.
        auto at = [scale](int pixels) { return static_cast<int>(std::lround(pixels * scale)); };
        EXPECT_EQ(created[0], (std::array{at(16), at(40), at(600), at(308)})) << "scale " << scale;
        platform::ResizeForTesting(window_, 700, 460);
        platform::ResizeForTesting(window_, 614, 405);
        std::size_t i = 0;
        for (TWindowsObject* child : window_->Children()) {
            const RECT rect = platform::ScreenRectOf(child);
            EXPECT_EQ((std::array{rect.left, rect.top, rect.right, rect.bottom}), created[i++])
                << "scale " << scale << ", control " << child->GetId();
        }
        app_.reset();
    }
    platform::UseScaleForTesting(1.0);
}

// Each row: the moment the window starts at, whether a day is chosen with Show date then, the
// moment of the next tick and what the window shows after it.
TEST_F(ShellTest, TimerRenewsTheClockAndRollsOverToTheNewDay) {
    struct Moment {
        almanac::CalendarDate date;
        almanac::TimeOfDay time;
    };
    const Moment noon{kWednesday, {12, 0, 0}};
    const Screen chosen{"Päiväys:"_ansi, "Päivä, jonka tapahtumat näytän: 08.12."_ansi, "12:00",
                        kChosenDayText};
    auto thursdayAt = [](const char* clock) {
        return Screen{"Tänään on :"_ansi, "Torstai 08.12.1994", clock, kThursdayText};
    };
    auto with = [](Screen screen, const char* clock) {
        screen.clock = clock;
        return screen;
    };
    struct Case {
        const char* name;
        Moment start;
        bool chooseDay;
        Moment tick;
        Screen expected;
    };
    const Case cases[] = {
        {"a tick during the day renews the clock",
         noon,
         false,
         {kWednesday, {23, 59, 50}},
         with(kToday, "23:59")},
        {"a chosen day stays during the day",
         noon,
         true,
         {kWednesday, {23, 59, 50}},
         with(chosen, "23:59")},
        {"the minute 0:00 rolls over", noon, false, {kThursday, {0, 0, 10}}, thursdayAt("0:00")},
        {"a chosen day gives way at 0:00", noon, true, {kThursday, {0, 0, 40}}, thursdayAt("0:00")},
        {"0:00 rolls over also when today is still the day on show",
         {kThursday, {0, 0, 5}},
         true,
         {kThursday, {0, 0, 20}},
         thursdayAt("0:00")},
        {"no tick in the minute 0:00: the changed date rolls over",
         noon,
         false,
         {kThursday, {0, 1, 5}},
         thursdayAt("0:01")},
        {"a chosen day gives way after a missed midnight",
         noon,
         true,
         {kThursday, {7, 30, 0}},
         thursdayAt("7:30")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock_.Set(c.start.date, c.start.time);
        Start();
        if (c.chooseDay) {
            AnswerInputBox("8.12", IDOK);
            Command(ID_SHOWDATE);
            ASSERT_EQ(Text(502), kChosenDayText);
        }
        clock_.Set(c.tick.date, c.tick.time);
        Tick();
        EXPECT_EQ(Shown(), c.expected);
        // The roll-over happens once: the next tick of that day leaves a view chosen again.
        if (c.expected.label == "Tänään on :"_ansi && c.tick.time.minute != 0) {
            AnswerInputBox("24.12", IDOK);
            Command(ID_SHOWDATE);
            const Screen again = Shown();
            Tick();
            EXPECT_EQ(Shown(), again);
        }
        app_.reset();
    }
}

TEST_F(ShellTest, StartInTheMinuteMidnightShowsThatDay) {
    // No tick is sent: the start itself must compose Thursday. The hour is shown without a leading
    // zero, the minute with one.
    clock_.Set(kThursday, {0, 0, 5});
    Start();
    EXPECT_EQ(Shown(), (Screen{"Tänään on :"_ansi, "Torstai 08.12.1994", "0:00", kThursdayText}));
}

// After another view, a right click on the window's free area brings today back; one on a
// button does nothing.
TEST_F(ShellTest, RightClickOnFreeAreaReturnsToToday) {
    Start();
    AnswerInputBox("JOULU", IDOK);
    Command(ID_SEARCH);
    const Screen search = Shown();
    ASSERT_EQ(search.dayText, kSearchText);

    platform::ClickForTesting(window_, 56, 368, 3);  // on Muuta: no edit-files dialog, no change
    EXPECT_EQ(Shown(), search);
    platform::ClickForTesting(window_, 119, 368, 3);  // between Muuta and NäytäPvm
    EXPECT_EQ(Shown(), kToday);
    EXPECT_EQ(window_->CurrentKey(), "07.12.");
}

TEST_F(ShellTest, RightClickAfterShowDateKeepsTheDateProposal) {
    Start();
    AnswerInputBox("8.12", IDOK);
    Command(ID_SHOWDATE);
    platform::ClickForTesting(window_, 300, 330, 3);  // below the day text
    EXPECT_EQ(Shown(), kToday);
    EXPECT_EQ(window_->DateInput(), "08.12.");
}

// Every way of closing asks first; No keeps the window and its clock running, Yes closes.
TEST_F(ShellTest, ClosingAsksFirst) {
    struct Way {
        const char* name;
        std::function<void(TAlmanacWindow*)> close;
    };
    // The window is passed in, not captured, because each round starts a new one. A failed ASSERT
    // inside a lambda leaves only that lambda, and the checks after it still run.
    const Way ways[] = {
        {"Lopetus button", [](TAlmanacWindow* w) { ClickControl(w->QuitButton); }},
        {"menu item",
         [](TAlmanacWindow* w) { ASSERT_TRUE(PickMenuItem(w, "&Tiedostot/&Lopetus")); }},
        {"window manager", [](TAlmanacWindow* w) { CloseFromWindowManager(w); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        Start();
        MessageBoxSeen seen;
        AnswerMessageBox(IDNO, &seen);
        way.close(window_);
        EXPECT_EQ(seen.caption, "ALMIKO");
        EXPECT_EQ(seen.text, "Haluatko jo lopettaa?");
        EXPECT_EQ(seen.type, MB_YESNO | MB_ICONQUESTION);
        ASSERT_NE(window_->HWindow, nullptr) << "No keeps the window";
        // KillTimer succeeds only if the timer exists, so it serves as the probe, but it also
        // removes the timer. The next line sets it again; without that, the check after Yes would
        // hold even if closing left the timer alone.
        EXPECT_TRUE(KillTimer(window_, 1)) << "No keeps the clock running";
        ASSERT_TRUE(SetTimer(window_, 1, 15000, nullptr));

        AnswerMessageBox(IDYES);
        way.close(window_);
        // The window object outlives its handle until app_.reset(), so it can still be read here.
        EXPECT_EQ(window_->HWindow, nullptr) << "Yes closes";
        EXPECT_FALSE(KillTimer(window_, 1)) << "the timer ends with the window";
        app_.reset();
    }
}

// The program's own loop: it ends with status 0 after Yes, and the help viewer goes with it.
TEST_F(ShellTest, RunEndsWithStatusZeroAfterYes) {
    SetHelpDirectory(ALMIKO_RESOURCES_DIR);
    TAlmanacApp app("Almiko", &AlmikoResources, nullptr, nullptr, SW_SHOWNORMAL, clock_);
    bool helpShown = false;
    // Queued before Run(), which returns only when the loop ends. The callback runs inside the
    // loop, once the main window exists.
    platform::RunLater(0, [&app, &helpShown] {
        auto* window = dynamic_cast<TAlmanacWindow*>(app.MainWindow);
        ClickControl(window->HelpButton);
        // Recorded while the program runs; without it, finding no viewer after Run() would prove
        // nothing.
        helpShown = HelpViewerIsShown();
        AnswerMessageBox(IDYES);
        CloseFromWindowManager(window);
    });
    app.Run();
    EXPECT_TRUE(helpShown);
    EXPECT_FALSE(HelpViewerIsShown());
    EXPECT_EQ(app.Status, 0);
}

// The main window of the program, counting the day texts it composes.
class CountingWindow : public TAlmanacWindow {
  public:
    CountingWindow(const almanac::Clock& clock, int& compositions)
        : TAlmanacWindow(nullptr, "Almiko", clock), compositions_(compositions) {}
    void ComposeDayText(std::string& out, bool search, bool periodic) override {
        ++compositions_;
        TAlmanacWindow::ComposeDayText(out, search, periodic);
    }

  private:
    int& compositions_;
};

class CountingApp : public TAlmanacApp {
  public:
    CountingApp(const almanac::Clock& clock, int& compositions)
        : TAlmanacApp("Almiko", &AlmikoResources, nullptr, nullptr, SW_SHOWNORMAL, clock),
          clock_(clock),
          compositions_(compositions) {}
    void InitMainWindow() override { MainWindow = new CountingWindow(clock_, compositions_); }

  private:
    const almanac::Clock& clock_;
    int& compositions_;
};

TEST_F(ShellTest, TimerThatCannotStartEndsTheProgramWithStatusOne) {
    platform::FailSetTimerForTesting(true);
    int compositions = 0;
    CountingApp app(clock_, compositions);
    MessageBoxSeen seen;
    bool windowShown = true;
    AnswerNextModal([&](const Modal& modal) {
        seen = {modal.Caption(), modal.Text(), modal.Type()};
        windowShown = IsShown(app.MainWindow);
        modal.Answer(IDOK);
    });
    app.Run();
    EXPECT_EQ(app.Status, 1);
    EXPECT_EQ(seen.caption, "Virhe");
    EXPECT_EQ(seen.text, "Ajastinvirhe");
    EXPECT_EQ(seen.type, MB_OK);
    EXPECT_FALSE(windowShown) << "nothing else is shown";
    EXPECT_EQ(compositions, 0) << "nothing is composed";
}

}  // namespace
}  // namespace shelltest
