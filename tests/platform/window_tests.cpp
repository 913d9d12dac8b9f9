// The main window on real FLTK widgets: message tables, the menu, buttons, right clicks,
// keyboard rules, the close protocol and the message loop.
#include <FL/Fl_Button.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Scrollbar.H>
#include <gtest/gtest.h>

#include "fixture.h"

using fixture::TTestApp;
using fixture::TTestWindow;

namespace {

// A base class with handlers, and a class derived from it that overrides one row and adds
// another, to show how tables chain.
class TBaseWindow : public TWindow {
  public:
    TBaseWindow() : TWindow(nullptr, "base") {}
    void WMTimer(TMessage&) { Calls.push_back("base timer"); }
    void IDButton(TMessage& msg) { Calls.push_back("base button " + std::to_string(msg.WParam)); }
    const TResponseTable& Responses() const override {
        static const TResponseTableOf<TBaseWindow> table(
            TWindow::Responses(), {
                                      {WM_FIRST + WM_TIMER, &TBaseWindow::WMTimer},
                                      {ID_FIRST + 700, &TBaseWindow::IDButton},
                                  });
        return table;
    }
    std::vector<std::string> Calls;
};

class TDerivedWindow : public TBaseWindow {
  public:
    void IDOwnButton(TMessage& msg) {
        Calls.push_back("derived button " + std::to_string(msg.WParam));
    }
    void CMForward(TMessage& msg) {
        Calls.push_back("forward");
        Forwarded = DispatchAMessage(ID_FIRST + 700, msg);
    }
    const TResponseTable& Responses() const override {
        static const TResponseTableOf<TDerivedWindow> table(
            TBaseWindow::Responses(), {
                                          {ID_FIRST + 700, &TDerivedWindow::IDOwnButton},
                                          {CM_FIRST + 700, &TDerivedWindow::CMForward},
                                      });
        return table;
    }
    bool Forwarded = false;
};

TEST(MessageTable, RowsChainToTheBaseClassAndAClassOverridesItsBase) {
    TDerivedWindow window;
    TMessage timer;
    timer.WParam = 1;
    EXPECT_TRUE(window.DispatchAMessage(WM_FIRST + WM_TIMER, timer));

    TMessage command;
    command.Message = CM_FIRST + 700;
    command.WParam = 700;
    EXPECT_TRUE(window.DispatchAMessage(CM_FIRST + 700, command));
    EXPECT_TRUE(window.Forwarded);

    TMessage unknown;
    EXPECT_FALSE(window.DispatchAMessage(WM_FIRST + 0x0201, unknown));
    // The framework's own rows stay reachable from every class.
    EXPECT_NE(window.Responses().Find(CM_FIRST + CM_EXIT), nullptr);
    EXPECT_NE(window.Responses().Find(WM_FIRST + WM_CLOSE), nullptr);

    const std::vector<std::string> expected{"base timer", "forward", "derived button 700"};
    EXPECT_EQ(window.Calls, expected);
}

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = fixture::ShowTestWindow(app);
        ASSERT_NE(window, nullptr);
        frame = fixture::WindowOf(window);
    }
    platform::MenuBar* Bar() const { return dynamic_cast<platform::FrameWindow*>(frame)->menuBar; }
    Fl_Widget* WidgetOf(TWindowsObject* object) const { return platform::WidgetOf(object); }

    TTestApp app;
    TTestWindow* window = nullptr;
    Fl_Window* frame = nullptr;
};

TEST_F(MainWindowTest, ControlsSitBelowTheMenuBarAndTheClientAreaExcludesTheFrame) {
    // 622 x 458 outer: 4-pixel frame on each side and a 20-pixel caption.
    EXPECT_EQ(frame->w(), 614);
    EXPECT_EQ(frame->h(), 430);
    ASSERT_NE(Bar(), nullptr);
    EXPECT_EQ(Bar()->y(), 0);
    const int barHeight = Bar()->h();
    EXPECT_EQ(WidgetOf(window->Text)->x(), 16);
    EXPECT_EQ(WidgetOf(window->Text)->y(), 40 + barHeight);
    EXPECT_EQ(WidgetOf(window->Quit)->y(), 352 + barHeight);
    EXPECT_EQ(WidgetOf(window->Quit)->w(), 84);
    // The window is shown where Attr put its outer frame.
    RECT rect;
    ASSERT_TRUE(GetWindowRect(window->HWindow, &rect));
    EXPECT_EQ(rect.right - rect.left, 622);
    EXPECT_EQ(rect.bottom - rect.top, 458);
}

TEST_F(MainWindowTest, TheHelpMenuSitsAtTheRightEndOfTheBarAlsoAfterAResize) {
    auto check = [&](const char* when) {
        const std::vector<int> x = Bar()->TopLevelPositions();
        // Tiedostot, Etsi, the filler, Apua, and the end of Apua.
        ASSERT_EQ(x.size(), 5u) << when;
        EXPECT_EQ(x[4], Bar()->x() + Bar()->w() - 6) << when;
        EXPECT_LT(x[1], x[2]) << when;
    };
    check("as created");
    frame->size(800, 500);
    platform::Settle();
    EXPECT_EQ(Bar()->w(), 800);
    check("after widening");
}

TEST_F(MainWindowTest, MenuCommandsAndButtonsReachTheTableAndAMenuCommandForwardsToTheButton) {
    const Fl_Menu_Item* item = Bar()->find_item("&Tiedostot/&Muuta tiedostoja");
    ASSERT_NE(item, nullptr);
    Bar()->picked(item);
    platform::ClickWidget(WidgetOf(window->EditFiles));
    // The forwarded handler gets the menu's own message.
    const std::vector<std::string> expected{"CM 513", "ID from CM 513", "ID 513"};
    EXPECT_EQ(window->Log, expected);
}

TEST_F(MainWindowTest, ButtonsAnswerOnlyTheLeftMouseButton) {
    platform::ClickWidget(WidgetOf(window->EditFiles), FL_RIGHT_MOUSE);
    platform::ClickWidget(WidgetOf(window->EditFiles), FL_MIDDLE_MOUSE);
    EXPECT_TRUE(window->Log.empty());
    platform::ClickWidget(WidgetOf(window->EditFiles), FL_LEFT_MOUSE);
    EXPECT_EQ(window->Log.size(), 1u);
}

TEST_F(MainWindowTest, RightClicksReachTheWindowOnlyOverItsOwnArea) {
    const int barHeight = Bar()->h();
    // Between the buttons: the window's own client area, in coordinates below the menu bar.
    platform::SendClick(frame, 120, 360 + barHeight, FL_RIGHT_MOUSE);
    // On a static text, which lets clicks through as on Windows.
    platform::SendClick(frame, 30, 20 + barHeight, FL_RIGHT_MOUSE);
    // On a button, on the text area and on the menu bar: not the window's.
    platform::SendClick(frame, 50, 360 + barHeight, FL_RIGHT_MOUSE);
    platform::SendClick(frame, 300, 100 + barHeight, FL_RIGHT_MOUSE);
    platform::SendClick(frame, 300, 5, FL_RIGHT_MOUSE);
    // A left click on the free area is no right click.
    platform::SendClick(frame, 120, 360 + barHeight, FL_LEFT_MOUSE);
    const std::vector<std::string> expected{"RBUTTON 120,360", "RBUTTON 30,20"};
    EXPECT_EQ(window->Log, expected);
}

// A control covers its rectangle and no more: a right click one pixel outside any edge of the
// Muuta button (14, 352, 84 x 32) or of the text area (16, 40, 584 x 268) is the window's.
TEST_F(MainWindowTest, RightClicksAtTheEdgesOfAControl) {
    struct Case {
        int x, y;
        bool window;
    };
    const Case cases[] = {
        {13, 360, true}, {14, 360, false}, {97, 360, false},  {98, 360, true},
        {50, 351, true}, {50, 352, false}, {50, 383, false},  {50, 384, true},
        {15, 100, true}, {16, 100, false}, {599, 100, false}, {600, 100, true},
        {300, 39, true}, {300, 40, false}, {300, 307, false}, {300, 308, true},
    };
    for (const Case& c : cases) {
        window->Log.clear();
        platform::ClickForTesting(window->HWindow, c.x, c.y, FL_RIGHT_MOUSE);
        const std::vector<std::string> expected =
            c.window ? std::vector<std::string>{"RBUTTON " + std::to_string(c.x) + "," +
                                                std::to_string(c.y)}
                     : std::vector<std::string>{};
        EXPECT_EQ(window->Log, expected) << "at " << c.x << ", " << c.y;
    }
}

TEST_F(MainWindowTest, MnemonicsNeedAltAndTabOrArrowsDoNotMoveTheFocus) {
    Fl_Widget* quit = WidgetOf(window->Quit);
    platform::SendKey(frame, 'a', "a");
    EXPECT_TRUE(window->Log.empty()) << "the bare letter pressed the button";
    platform::SendKey(frame, 'a', "a", FL_ALT);
    EXPECT_EQ(window->Log, std::vector<std::string>{"help"});

    ASSERT_TRUE(quit->take_focus());
    for (int key : {FL_Tab, FL_Right, FL_Left, FL_Down, FL_Up}) {
        platform::SendKey(frame, key, key == FL_Tab ? "\t" : "");
        EXPECT_EQ(Fl::focus(), quit) << "key " << key;
    }
    platform::SendKey(frame, FL_Tab, "\t", FL_SHIFT);
    EXPECT_EQ(Fl::focus(), quit);
}

// A main window is no dialog: Enter presses none of its buttons, Space presses the focused one
// when it is let go.
TEST_F(MainWindowTest, EnterPressesNoButtonOfTheMainWindowAndSpacePressesTheFocusedOne) {
    ASSERT_TRUE(WidgetOf(window->EditFiles)->take_focus());
    platform::SendKey(frame, FL_Enter, "\r");
    platform::SendKey(frame, FL_KP_Enter, "\r");
    EXPECT_TRUE(window->Log.empty()) << "Enter pressed a button";
    // A held Space: the first press and its repeats, then the release, press the button once.
    for (int repeat = 0; repeat < 4; ++repeat) platform::SendKey(frame, ' ', " ");
    EXPECT_TRUE(window->Log.empty()) << "Space pressed the button before it was let go";
    Fl::e_keysym = ' ';
    Fl::handle(FL_KEYUP, frame);
    EXPECT_EQ(window->Log, std::vector<std::string>{"ID 513"});
    Fl::handle(FL_KEYUP, frame);
    EXPECT_EQ(window->Log.size(), 1u) << "a release without a press";
}

// The focus leaving a button that Space holds down brings it up without a click: letting Space go
// later, there or back on the button, presses nothing.
TEST_F(MainWindowTest, ASpaceHeldWhileTheFocusLeavesPressesNothing) {
    auto* editFiles = dynamic_cast<Fl_Button*>(WidgetOf(window->EditFiles));
    ASSERT_NE(editFiles, nullptr);
    ASSERT_TRUE(editFiles->take_focus());
    platform::SendKey(frame, ' ', " ");
    EXPECT_EQ(editFiles->value(), 1) << "Space did not hold the button down";
    ASSERT_TRUE(WidgetOf(window->Quit)->take_focus());
    EXPECT_EQ(editFiles->value(), 0) << "the button stayed down without the focus";
    Fl::e_keysym = ' ';
    Fl::handle(FL_KEYUP, frame);
    ASSERT_TRUE(editFiles->take_focus());
    Fl::handle(FL_KEYUP, frame);
    EXPECT_TRUE(window->Log.empty()) << "a release after the focus left pressed a button";
}

// Both scroll bars show whatever the text, and the text area they leave shows the last line
// once scrolled to the end, however many lines the text has.
TEST_F(MainWindowTest, TheTextAreaAlwaysShowsBothScrollBars) {
    auto* area = dynamic_cast<platform::TextArea*>(WidgetOf(window->Text));
    ASSERT_NE(area, nullptr);
    std::string text;
    for (int lines = 0; lines <= 24; ++lines) {
        SCOPED_TRACE(lines);
        window->Text->SetText(text.c_str());
        int bars = 0;
        for (int i = 0; i < area->children(); ++i) {
            const Fl_Widget* child = area->child(i);
            if (dynamic_cast<const Fl_Scrollbar*>(child) != nullptr && child->visible()) {
                ++bars;
                EXPECT_GE(child->x(), area->x());
                EXPECT_LE(child->x() + child->w(), area->x() + area->w());
                EXPECT_LE(child->y() + child->h(), area->y() + area->h());
            }
        }
        EXPECT_EQ(bars, 2);
        const int end = area->buffer()->length();
        area->insert_position(end);
        area->show_insert_position();
        int x = 0, y = 0;
        EXPECT_EQ(area->position_to_xy(end, &x, &y), 1) << "the end is out of view";
        EXPECT_LT(y, area->y() + area->h() - Fl::scrollbar_size());
        text += "rivi " + std::to_string(lines) + "\r\n";
    }
}

TEST_F(MainWindowTest, EscapeDoesNotCloseTheMainWindow) {
    platform::SendKey(frame, FL_Escape, "\x1b");
    platform::Settle();
    EXPECT_EQ(window->CloseAsked, 0);
    EXPECT_TRUE(frame->shown());
    EXPECT_NE(window->HWindow, nullptr);
}

TEST_F(MainWindowTest, CloseRequestsAskCanCloseAndARefusalKeepsTheWindowAndItsTimer) {
    ASSERT_EQ(SetTimer(window->HWindow, 1, 20, nullptr), 1u);
    window->AllowClose = false;
    // The window manager's close, the exit command of the menu and the Quit button.
    Fl::handle(FL_CLOSE, frame);
    Bar()->picked(Bar()->find_item("&Tiedostot/&Lopetus"));
    platform::ClickWidget(WidgetOf(window->Quit));
    EXPECT_EQ(window->CloseAsked, 3);
    EXPECT_TRUE(frame->shown());
    const int ticks = window->Ticks;
    ASSERT_TRUE(platform::WaitFor([&] { return window->Ticks > ticks + 1; }));

    window->AllowClose = true;
    Fl::handle(FL_CLOSE, frame);
    EXPECT_EQ(window->CloseAsked, 4);
    EXPECT_EQ(window->HWindow, nullptr);
    EXPECT_FALSE(frame->shown());
    EXPECT_FALSE(KillTimer(window, 1)) << "the timer outlived its window";
}

TEST_F(MainWindowTest, TheMenuOpensWithAltAndItsItemsAnswerTheirLetter) {
    // Alt+T opens "&Tiedostot"; inside the open menu the bare letter M picks its item.
    platform::RunLater(0.1, [] {
        Fl_Window* menu = Fl::grab();
        if (menu != nullptr)
            platform::SendKey(menu, 'm', "m");
    });
    platform::RunLater(2.0, [] {
        if (Fl_Window* menu = Fl::grab())
            platform::SendKey(menu, FL_Escape, "\x1b");
    });
    platform::SendKey(frame, 't', "t", FL_ALT);
    platform::Settle();
    const std::vector<std::string> expected{"CM 513", "ID from CM 513"};
    EXPECT_EQ(window->Log, expected);
}

TEST_F(MainWindowTest, SetWindowTextAndGetDlgItemWorkOnControlsAndTheCaption) {
    ASSERT_EQ(GetDlgItem(window->HWindow, 517), window->Label);
    EXPECT_EQ(GetDlgItem(window->HWindow, 999), nullptr);
    ASSERT_TRUE(SetWindowText(GetDlgItem(window->HWindow, 517), "Päiväys:"_ansi));
    auto* label = dynamic_cast<platform::StaticText*>(WidgetOf(window->Label));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text(), "Päiväys:");  // shown as UTF-8
    char buffer[8];
    EXPECT_EQ(GetWindowText(window->Label, buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "P\xE4iv\xE4ys");  // cut to the buffer, still 1252

    SetWindowText(window->HWindow, "Almiko – testi"_ansi);
    EXPECT_STREQ(frame->label(), "Almiko – testi");
}

// Run: the loop ends when the main window is destroyed; the status is the exit code.
TEST(Application, RunEndsWhenTheMainWindowClosesWithStatusZero) {
    TTestApp app;
    platform::RunLater(0.2, [&] { Fl::handle(FL_CLOSE, fixture::WindowOf(app.MainWindow)); });
    app.Run();
    EXPECT_EQ(app.Status, 0);
    EXPECT_EQ(app.MainWindow, nullptr) << "the framework deletes the main window";
}

bool failingWindowWasShown = false;

class TFailingWindow : public TWindow {
  public:
    TFailingWindow() : TWindow(nullptr, "x") {}
    ~TFailingWindow() override {
        Fl_Window* frame = fixture::WindowOf(this);
        failingWindowWasShown = frame != nullptr && frame->shown();
    }
    void SetupWindow() override {
        TWindow::SetupWindow();
        PostQuitMessage(1);
    }
};

class TFailingApp : public TApplication {
  public:
    TFailingApp() : TApplication("Almiko", &fixture::kResources) {}
    void InitMainWindow() override { MainWindow = new TFailingWindow(); }
};

TEST(Application, PostQuitMessageDuringSetupEndsAtOnceWithItsCodeAndShowsNothing) {
    TFailingApp app;
    failingWindowWasShown = true;
    app.Run();
    EXPECT_EQ(app.Status, 1);
    EXPECT_FALSE(failingWindowWasShown);
}

}  // namespace
