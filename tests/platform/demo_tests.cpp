// A small program written against the framework as the desktop program is: a main window from
// the menu template with buttons and a read-only text area, a timer, a modal dialog from its
// template, and the closing question. It runs through TApplication::Run, driven as a user
// would drive it.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

// Builds a small desktop program from the framework's window, dialog and control classes and plays
// a user's session on it through timed key presses and clicks. The handlers write what happened
// into the shared list events, and the test compares that list, order included, once Run has
// returned. Input reaches a handler through the response tables, where a control or menu number is
// added to the base for its kind of message. The same number can therefore serve a button and a
// menu item, as ID_EDITFILES does.
constexpr int ID_DAYTEXT = 502;
constexpr int ID_EDITFILES = 513;
constexpr int ID_QUIT = 514;

// Shared by the window, the dialog and the test, so the test has to empty it before the program
// starts.
std::vector<std::string> events;

class TDemoDialog : public TDialog {
  public:
    // Only numbers are given, no places or sizes: the controls themselves come from the dialog
    // template, and these objects give access to them.
    TDemoDialog(TWindowsObject* parent) : TDialog(parent, "EDITOI_DIALOG") {
        History = new TRadioButton(this, 523);
        Birthdays = new TRadioButton(this, 524);
    }
    void SetupWindow() override {
        TDialog::SetupWindow();
        // Done after the base class has set up the dialog and its controls. With Birthdays chosen
        // at the start, "open history" can only come from the user's click on the other button.
        Birthdays->Check();
    }
    void IDHistory(TMessage&) { events.push_back("dialog: history chosen"); }
    void IDOpenEditor(TMessage&) {
        // The choice is read before CloseWindow, while the radio button still exists.
        events.push_back(History->GetCheck() == BF_CHECKED ? "dialog: open history"
                                                           : "dialog: open other");
        CloseWindow();
    }
    const TResponseTable& Responses() const override {
        // Built once, on the first call, and shared by all dialogs of this class. Naming the base
        // table first keeps the inherited responses working.
        static const TResponseTableOf<TDemoDialog> table(
            TDialog::Responses(), {
                                      {ID_FIRST + 521, &TDemoDialog::IDOpenEditor},
                                      {ID_FIRST + 523, &TDemoDialog::IDHistory},
                                  });
        return table;
    }
    TRadioButton* History;
    TRadioButton* Birthdays;
};

class TDemoWindow : public TWindow {
  public:
    TDemoWindow(TWindowsObject* parent, const char* title) : TWindow(parent, title) {
        RECT desktop;
        GetWindowRect(GetDesktopWindow(), &desktop);
        // Half of what is left beside the window goes on each side: a desktop 1920 wide gives
        // (1920 - 622) / 2 = 649.
        Attr.X = (desktop.right - 622) / 2;
        Attr.Y = (desktop.bottom - 442) / 2;
        Attr.W = 622;
        Attr.H = 458;
        Attr.Style = 0x00CF0000;
        AssignMenu("MENU_1");
        DayText = new TEdit(this, ID_DAYTEXT, "", 16, 40, 584, 268, 0, true);
        new TStatic(this, 517, "Tänään on :"_ansi, 16, 12, 104, 20, 0);
        new TButton(this, ID_EDITFILES, "Muuta", 14, 352, 84, 32, false);
        new TButton(this, ID_QUIT, "Lopetus", 396, 352, 84, 32, false);
    }
    const char* GetClassName() override { return "WAlmikoCls"; }
    void SetupWindow() override {
        TWindow::SetupWindow();
        // Asks for a tick every 50 ms. Zero means that no timer was made; the program then says so
        // and ends with status 1, and the early return keeps "setup" out of the list.
        if (SetTimer(HWindow, 1, 50, nullptr) == 0) {
            MessageBox(HWindow, "Ajastinvirhe", "Virhe", MB_OK);
            PostQuitMessage(1);
            return;
        }
        // Read-only stops typing by the user, not by the program: the text set on the next line
        // still goes in.
        SendDlgItemMessage(HWindow, ID_DAYTEXT, EM_SETREADONLY, TRUE, 0);
        DayText->SetText("NIMIP\xC4IV\xC4T\r\n24.12. Aatami, Eeva\r\n");
        events.push_back("setup");
    }
    // Asked before the window closes. Any answer but Yes keeps the program running, and both
    // answers are recorded.
    bool CanClose() override {
        const bool yes = MessageBox(HWindow, "Haluatko jo lopettaa?", "ALMIKO",
                                    MB_YESNO | MB_ICONQUESTION) == IDYES;
        events.push_back(yes ? "close: yes" : "close: no");
        return yes;
    }
    void WMTimer(TMessage&) { ++Ticks; }
    void IDEditFiles(TMessage&) {
        events.push_back("edit files");
        // Returns only when the dialog has closed, so the dialog's own events land between "edit
        // files" and "dialog closed".
        GetApplication()->ExecDialog(new TDemoDialog(this));
        events.push_back("dialog closed");
    }
    // The menu item is passed on as if the button had been pressed, so both ways run the same
    // handler.
    void CMEditFiles(TMessage& msg) { DispatchAMessage(ID_FIRST + ID_EDITFILES, msg); }
    // Goes through CloseWindow and not straight to quitting, so that the closing question is
    // asked.
    void IDQuit(TMessage&) { CloseWindow(); }
    const TResponseTable& Responses() const override {
        static const TResponseTableOf<TDemoWindow> table(
            TWindow::Responses(), {
                                      {WM_FIRST + WM_TIMER, &TDemoWindow::WMTimer},
                                      {ID_FIRST + ID_EDITFILES, &TDemoWindow::IDEditFiles},
                                      {CM_FIRST + ID_EDITFILES, &TDemoWindow::CMEditFiles},
                                      {ID_FIRST + ID_QUIT, &TDemoWindow::IDQuit},
                                  });
        return table;
    }
    TEdit* DayText;
    int Ticks = 0;
};

class TDemoApp : public TApplication {
  public:
    TDemoApp() : TApplication("Almiko", &fixture::kResources) {}
    void InitMainWindow() override { MainWindow = new TDemoWindow(nullptr, Name.c_str()); }
};

// Acts on whatever modal window is open, or on the main window.
Fl_Window* Top(TApplication& app) {
    // An open dialog or message box comes first, since it is what a user could reach at that
    // moment. It is looked up anew for each action.
    return fixture::ModalWindow() != nullptr ? fixture::ModalWindow()
                                             : fixture::WindowOf(app.MainWindow);
}

TEST(Demonstration, AProgramFromTemplatesRunsItsDialogAndAsksBeforeItEnds) {
    events.clear();
    TDemoApp app;
    int ticksDuringDialog = 0;
    // The user opens the menu with Alt+T and picks "&Muuta tiedostoja" with M...
    platform::RunLater(0.2, [&] { platform::SendKey(Top(app), 't', "t", FL_ALT); });
    // While a menu is open it holds FLTK's grab, so the key has to go there and not to the main
    // window.
    platform::RunLater(0.3, [&] { platform::SendKey(Fl::grab(), 'm', "m"); });
    // ... in the dialog chooses Historia and presses Muuta, while the clock ticks on ...
    platform::RunLater(0.5, [&] {
        auto* demo = dynamic_cast<TDemoWindow*>(app.MainWindow);
        const int before = demo->Ticks;
        platform::ClickWidget(fixture::FindByLabel(Top(app), "Historia"));
        // Waits for two more ticks with the dialog still open, which shows that a modal dialog
        // does not stop the timer. The limit of 3 seconds is far above the 100 ms this should
        // take.
        platform::WaitFor([&] { return demo->Ticks >= before + 2; }, 3.0);
        ticksDuringDialog = demo->Ticks - before;
        platform::ClickWidget(fixture::FindByLabel(Top(app), "Muuta"));
    });
    // ... then presses Lopetus, says No, presses it again and says Yes.
    platform::RunLater(0.8,
                       [&] { platform::ClickWidget(fixture::FindByLabel(Top(app), "Lopetus")); });
    platform::RunLater(0.9, [&] { platform::ClickWidget(fixture::FindByLabel(Top(app), "&Ei")); });
    platform::RunLater(1.0,
                       [&] { platform::ClickWidget(fixture::FindByLabel(Top(app), "Lopetus")); });
    platform::RunLater(1.1,
                       [&] { platform::ClickWidget(fixture::FindByLabel(Top(app), "&Kyllä")); });
    // If a click misses its target the program would wait forever; this ends it with status 2, so
    // the check of the status fails too.
    platform::RunLater(8.0, [&] {  // never hang the test run
        ADD_FAILURE() << "the program did not end";
        PostQuitMessage(2);
    });

    // Runs the event loop, and with it the actions planned above. They hold references to local
    // variables, which stay valid because Run returns before the test does.
    app.Run();

    EXPECT_EQ(app.Status, 0);
    EXPECT_GE(ticksDuringDialog, 2);
    const std::vector<std::string> expected{"setup",
                                            "edit files",
                                            "dialog: history chosen",
                                            "dialog: open history",
                                            "dialog closed",
                                            "close: no",
                                            "close: yes"};
    EXPECT_EQ(events, expected);
}

}  // namespace
