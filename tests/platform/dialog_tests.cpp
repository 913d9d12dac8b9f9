// Dialogs from templates run modally: their loop, timers during it, dialog units, tab order,
// controls bound by id, and the input box with its capitals and limit.
// gtest must come before Xlib, which defines None; XKBlib needs Xlib's Status, which the
// framework's header takes back.
// clang-format off
#include <FL/Fl_Input.H>
#include <FL/Fl_Round_Button.H>
#include <gtest/gtest.h>
#include <FL/x.H>
#include <X11/XKBlib.h>

#include <cstring>

#include "fixture.h"
// clang-format on

using fixture::TTestApp;
using fixture::TTestWindow;

namespace {

// The bells the server rings, as another client sees them: a refusal is heard, not shown.
class BellCounter {
  public:
    BellCounter() : display_(XOpenDisplay(nullptr)) {
        int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
        usable_ = display_ != nullptr &&
                  XkbQueryExtension(display_, &opcode, &eventBase_, &error, &major, &minor) &&
                  XkbSelectEvents(display_, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
        if (display_ != nullptr)
            XSync(display_, False);
    }
    ~BellCounter() {
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }
    BellCounter(const BellCounter&) = delete;
    BellCounter& operator=(const BellCounter&) = delete;

    bool Usable() const { return usable_; }

    // The bells rung since the last call. The program's requests are through the server before
    // the round trip on this connection returns, so their events have arrived by then.
    int Rung() {
        XSync(fl_display, False);
        XSync(display_, False);
        int rung = 0;
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == eventBase_ &&
                reinterpret_cast<XkbEvent&>(event).any.xkb_type == XkbBellNotify)
                ++rung;
        }
        return rung;
    }

  private:
    Display* display_;
    int eventBase_ = 0;
    bool usable_ = false;
};

// Shaped like the program's edit-files dialog: five radio buttons bound by id, one checked in
// SetupWindow, a button that does its work and then closes the dialog.
class TFilesDialog : public TDialog {
  public:
    TFilesDialog(TWindowsObject* parent) : TDialog(parent, "EDITOI_DIALOG") {
        for (int id = 522; id <= 526; ++id) Radios.push_back(new TRadioButton(this, id));
    }
    void SetupWindow() override {
        TDialog::SetupWindow();
        Radios[2]->Check();  // 524
    }
    void IDOpen(TMessage&) {
        Log.push_back("open");
        CloseWindow();
    }
    void IDRadio(TMessage& msg) { Log.push_back("radio " + std::to_string(msg.WParam)); }
    const TResponseTable& Responses() const override {
        static const TResponseTableOf<TFilesDialog> table(
            TDialog::Responses(), {
                                      {ID_FIRST + 521, &TFilesDialog::IDOpen},
                                      {ID_FIRST + 522, &TFilesDialog::IDRadio},
                                      {ID_FIRST + 523, &TFilesDialog::IDRadio},
                                      {ID_FIRST + 524, &TFilesDialog::IDRadio},
                                      {ID_FIRST + 525, &TFilesDialog::IDRadio},
                                      {ID_FIRST + 526, &TFilesDialog::IDRadio},
                                  });
        return table;
    }
    std::vector<TRadioButton*> Radios;
    std::vector<std::string> Log;
};

// Shaped like the world-clock dialog: SetupWindow fills the statics and skips the base's.
class TClockDialog : public TDialog {
  public:
    TClockDialog(TWindowsObject* parent) : TDialog(parent, "DIALOG_1") {}
    void SetupWindow() override {
        SetWindowText(GetDlgItem(HWindow, 506),
                      "\nHonolulu        \t: 00:00 ke\nRio de Janeiro  \t: 07:00 ke\n"
                      "Lontoo          \t: 10:00 ke");
        SetWindowText(GetDlgItem(HWindow, 507), "Suomessa hetki sitten: 12:00 ke");
    }
};

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = fixture::ShowTestWindow(app);
        ASSERT_NE(window, nullptr);
    }
    // Runs the dialog; while its loop runs, action gets its window and the dialog.
    template <class Dialog>
    int Run(Dialog* dialog, std::function<void(Fl_Window*, Dialog*)> action) {
        platform::RunLater(0.05, [dialog, action] { action(fixture::ModalWindow(), dialog); });
        // Whatever happens, do not hang the test run.
        platform::RunLater(5.0, [] {
            if (Fl_Window* open = fixture::ModalWindow())
                Fl::handle(FL_CLOSE, open);
        });
        return app.ExecDialog(dialog);
    }

    TTestApp app;
    TTestWindow* window = nullptr;
};

TEST_F(DialogTest, TheCallerWaitsUntilTheDialogIsAnsweredFromInsideItsLoop) {
    std::vector<std::string> order;
    auto* dialog = new TClockDialog(window);
    const int result = Run<TClockDialog>(dialog, [&](Fl_Window* open, TClockDialog*) {
        order.push_back(open != nullptr ? "dialog open" : "no dialog");
        platform::ClickWidget(fixture::FindByLabel(open, "OK"));
        order.push_back("OK pressed");
    });
    order.push_back("returned");
    EXPECT_EQ(result, IDOK);
    const std::vector<std::string> expected{"dialog open", "OK pressed", "returned"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(fixture::ModalWindow(), nullptr);
}

TEST_F(DialogTest, TheMainWindowsTimerKeepsTickingWhileADialogIsOpen) {
    ASSERT_NE(SetTimer(window->HWindow, 1, 20, nullptr), 0u);
    int ticksSeenInside = 0;
    const int result =
        Run<TClockDialog>(new TClockDialog(window), [&](Fl_Window* open, TClockDialog*) {
            const int before = window->Ticks;
            platform::WaitFor([&] { return window->Ticks >= before + 3; }, 3.0);
            ticksSeenInside = window->Ticks - before;
            Fl::handle(FL_CLOSE, open);
        });
    EXPECT_EQ(result, IDCANCEL) << "the window manager's close is Cancel";
    EXPECT_GE(ticksSeenInside, 3);
    KillTimer(window->HWindow, 1);
}

TEST_F(DialogTest, EscapeCancelsADialog) {
    const int result = Run<TClockDialog>(
        new TClockDialog(window),
        [](Fl_Window* open, TClockDialog*) { platform::SendKey(open, FL_Escape, "\x1b"); });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(DialogTest, AMissingTemplateGivesMinusOne) {
    EXPECT_EQ(app.ExecDialog(new TDialog(window, "NO_SUCH_DIALOG")), -1);
}

// A template's dialog units in pixels: a quarter of the dialog font's average character width
// across, an eighth of its height down, rounded to the nearest pixel.
TEST(DialogUnits, AreQuartersAndEighthsOfTheFontRoundedToTheNearestPixel) {
    struct Case {
        TDialogUnits base;
        int units, x, y;
    };
    const Case cases[] = {
        {{6, 13}, 0, 0, 0},       {{6, 13}, 1, 2, 2}, {{6, 13}, 4, 6, 7},
        {{6, 13}, 108, 162, 176}, {{7, 13}, 2, 4, 3}, {{7, 13}, 3, 5, 5},
        {{7, 13}, 7, 12, 11},     {{7, 12}, 2, 4, 3}, {{5, 11}, 109, 136, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "base " << c.base.BaseWidth << " x "
                                          << c.base.BaseHeight << ", " << c.units << " units");
        EXPECT_EQ(c.base.X(c.units), c.x);
        EXPECT_EQ(c.base.Y(c.units), c.y);
    }
}

// The dialog font is the template's size at 96 pixels per inch, 8 points when none is given.
TEST(DialogUnits, TheDialogFontIsItsPointSizeAtNinetySixPixelsPerInch) {
    const int points[] = {-1, 0, 1, 8, 9, 10, 12};
    const int pixels[] = {11, 11, 1, 11, 12, 13, 16};
    for (std::size_t i = 0; i < std::size(points); ++i)
        EXPECT_EQ(platform::DialogFontSize(points[i]), pixels[i]) << points[i] << " points";
}

TEST_F(DialogTest, DialogUnitsComeFromTheDialogFontAndPlaceEveryControl) {
    // The template's "Helv" 8 point is the toolkit's Helvetica (DejaVu Sans) of 11 pixels, whose
    // base units are 7 by 14 pixels; the edit-files dialog's 108 x 109 units at 56, 60 follow.
    const TDialogUnits units = GetDialogUnits("Helv", 8);
    EXPECT_EQ(units.BaseWidth, 7);
    EXPECT_EQ(units.BaseHeight, 14);

    Run<TFilesDialog>(new TFilesDialog(window), [&](Fl_Window* open, TFilesDialog* dialog) {
        EXPECT_EQ(open->w(), 189);
        EXPECT_EQ(open->h(), 191);
        EXPECT_STREQ(open->label(), "Muuta tiedostoa");
        // Relative to the owner's client area, below its menu bar.
        const auto* owner = dynamic_cast<platform::FrameWindow*>(fixture::WindowOf(window));
        EXPECT_EQ(open->x(), owner->x() + 98);
        EXPECT_EQ(open->y(), owner->y() + owner->clientTop + 105);
        // Syntymäpäivät at 20, 43, 64 x 12 units.
        Fl_Widget* birthdays = platform::WidgetOf(dialog->Radios[2]);
        EXPECT_EQ(birthdays->x(), 35);
        EXPECT_EQ(birthdays->y(), 75);
        EXPECT_EQ(birthdays->w(), 112);
        EXPECT_EQ(birthdays->h(), 21);
        // Every text fits its control.
        for (int i = 0; i < open->children(); ++i) {
            Fl_Widget* child = open->child(i);
            fl_font(child->labelfont(), child->labelsize());
            const char* text = child->label();
            std::string shown = text != nullptr ? text : "";
            if (auto* text = dynamic_cast<platform::StaticText*>(child))
                shown = text->Text();
            const int room = child->w() - (dynamic_cast<Fl_Round_Button*>(child) ? child->h() : 0);
            EXPECT_LE(fl_width(shown.c_str()), room) << shown;
        }
        Fl::handle(FL_CLOSE, open);
    });
}

TEST_F(DialogTest, TabFollowsTheTemplateOrderAndStartsAtTheFirstTabStop) {
    std::vector<std::string> visited;
    Run<TFilesDialog>(new TFilesDialog(window), [&](Fl_Window* open, TFilesDialog*) {
        for (int i = 0; i < 8; ++i) {
            Fl_Widget* focus = Fl::focus();
            visited.push_back(focus != nullptr && focus->label() != nullptr ? focus->label() : "-");
            platform::SendKey(open, FL_Tab, "\t");
        }
        Fl::handle(FL_CLOSE, open);
    });
    const std::vector<std::string> expected{"Syntymäpäivät", "Nimipäivät",   "Historia",
                                            "Muistettava",   "Päivän sana",  "Peruuta",
                                            "Muuta",         "Syntymäpäivät"};
    EXPECT_EQ(visited, expected);
}

TEST_F(DialogTest, BoundRadioButtonsAreTheTemplatesAndNotifyTheirDialog) {
    std::vector<int> checkedAtStart;
    TFilesDialog* seen = nullptr;
    std::vector<std::string> log;
    auto* dialog = new TFilesDialog(window);
    const int result = Run<TFilesDialog>(dialog, [&](Fl_Window* open, TFilesDialog* d) {
        seen = d;
        for (TRadioButton* radio : d->Radios) checkedAtStart.push_back(radio->GetCheck());
        platform::ClickWidget(platform::WidgetOf(d->Radios[1]));  // Historia
        platform::ClickWidget(platform::WidgetOf(d->Radios[1]));  // again: still reported
        EXPECT_EQ(d->Radios[1]->GetCheck(), BF_CHECKED);
        EXPECT_EQ(d->Radios[2]->GetCheck(), BF_UNCHECKED);
        platform::ClickWidget(platform::WidgetOf(d->Radios[0]), FL_RIGHT_MOUSE);
        EXPECT_EQ(d->Radios[0]->GetCheck(), BF_UNCHECKED);
        platform::ClickWidget(fixture::FindByLabel(open, "Muuta"));
        log = d->Log;
    });
    EXPECT_EQ(result, IDCANCEL) << "CloseWindow() of a dialog";
    EXPECT_EQ(checkedAtStart, (std::vector<int>{0, 0, 1, 0, 0}));
    EXPECT_EQ(log, (std::vector<std::string>{"radio 523", "radio 523", "open"}));
}

TEST_F(DialogTest, ButtonTwoCancelsAndEnterPressesTheDefaultButton) {
    std::vector<std::string> log;
    int result = Run<TFilesDialog>(new TFilesDialog(window), [&](Fl_Window* open, TFilesDialog*) {
        platform::ClickWidget(fixture::FindByLabel(open, "Peruuta"));
    });
    EXPECT_EQ(result, IDCANCEL);
    result = Run<TFilesDialog>(new TFilesDialog(window), [&](Fl_Window* open, TFilesDialog* d) {
        platform::SendKey(open, FL_Enter, "\r");
        log = d->Log;
    });
    EXPECT_EQ(log, std::vector<std::string>{"open"});
}

TEST_F(DialogTest, AStaticBreaksLinesAtLineFeedsAndAlignsTheTabStops) {
    Run<TClockDialog>(new TClockDialog(window), [&](Fl_Window* open, TClockDialog* dialog) {
        auto* list =
            dynamic_cast<platform::StaticText*>(platform::WidgetOf(GetDlgItem(dialog, 506)));
        ASSERT_NE(list, nullptr);
        fl_font(list->labelfont(), list->labelsize());
        const std::vector<platform::TextLine> lines = platform::LayoutText(list->Text(), list->w());
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_TRUE(lines[0].empty()) << "the text begins with a line feed";
        int colonX = -1;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const platform::TextPiece& last = lines[i].back();
            EXPECT_EQ(last.text.substr(0, 2), ": ") << "line " << i;
            EXPECT_EQ(last.x % platform::TabStopWidth(), 0) << "line " << i;
            if (colonX < 0)
                colonX = last.x;
            EXPECT_EQ(last.x, colonX) << "line " << i;
        }
        // The ten cities and the leading empty line fit the list's height.
        EXPECT_GE(list->h(), 11 * fl_height());
        EXPECT_STREQ(open->label(), "Kellomme maailmalla");
        Fl::handle(FL_CLOSE, open);
    });
}

// ---- the input box

class InputBoxTest : public DialogTest {
  protected:
    // Runs the input box on buffer; action acts on its window and its field.
    int Ask(char* buffer, const std::function<void(Fl_Window*, Fl_Input*)>& action) {
        return Run<TInputDialog>(
            new TInputDialog(window, "Etsintä"_ansi, "Etsittävä sana:"_ansi, buffer, 25),
            [action](Fl_Window* open, TInputDialog*) {
                Fl_Input* field = nullptr;
                for (int i = 0; i < open->children(); ++i)
                    if (auto* input = dynamic_cast<Fl_Input*>(open->child(i)))
                        field = input;
                ASSERT_NE(field, nullptr);
                action(open, field);
            });
    }
};

TEST_F(InputBoxTest, StartsWithTheBufferSelectedAndOkCopiesTheTextBack) {
    char buffer[25] = "24.12.";
    std::string caption, prompt, initial;
    bool allSelected = false;
    const int result = Ask(buffer, [&](Fl_Window* open, Fl_Input* field) {
        caption = open->label();
        for (int i = 0; i < open->children(); ++i)
            if (auto* text = dynamic_cast<platform::StaticText*>(open->child(i)))
                prompt = text->Text();
        initial = field->value();
        allSelected =
            Fl::focus() == field && field->mark() == 0 && field->position() == field->size();
        platform::SendText(open, "äiti");
        platform::ClickWidget(fixture::FindByLabel(open, "&OK"));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(caption, "Etsintä");
    EXPECT_EQ(prompt, "Etsittävä sana:");
    EXPECT_EQ(initial, "24.12.");
    EXPECT_TRUE(allSelected);
    EXPECT_STREQ(buffer, "\xC4ITI") << "typing replaced the selection, in capitals, as 1252";
}

TEST_F(InputBoxTest, AProposalSetIntoTheFieldIsShownInCapitalsToo) {
    char buffer[25] = "matti \xE4iti";
    std::string shown;
    const int result = Ask(buffer, [&](Fl_Window* open, Fl_Input* field) {
        shown = field->value();
        platform::SendKey(open, FL_Enter, "\r");
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(shown, "MATTI ÄITI");
    EXPECT_STREQ(buffer, "MATTI \xC4ITI");
}

TEST_F(InputBoxTest, TypedLettersBecomeCapitalsAndOnlyWindows1252Characters) {
    char buffer[25] = "";
    std::string shown;
    Ask(buffer, [&](Fl_Window* open, Fl_Input* field) {
        platform::SendText(open, "aäöåüéÿšœ €ΩЖ1,5");
        shown = field->value();
        platform::SendKey(open, FL_Enter, "\r");
    });
    EXPECT_EQ(shown, "AÄÖÅÜÉŸŠŒ €1,5");
    EXPECT_STREQ(buffer,
                 "A\xC4\xD6\xC5\xDC\xC9\x9F\x8A\x8C \x80"
                 "1,5");

    // No control character is taken: not the C1 controls that the code page's undefined bytes
    // stand for, nor those it replaced with characters, nor DEL, a tab or malformed UTF-8.
    char pastedBuffer[25] = "";
    std::string pasted;
    Ask(pastedBuffer, [&](Fl_Window* open, Fl_Input* field) {
        Fl::e_text = const_cast<char*>(
            "a\u0081b\u0080c\u009Dd\x7F\te\xE4"
            "f \u0178~");
        Fl::e_length = static_cast<int>(std::strlen(Fl::e_text));
        field->handle(FL_PASTE);
        pasted = field->value();
        platform::SendKey(open, FL_Enter, "\r");
    });
    EXPECT_EQ(pasted, "ABCDEF Ÿ~");
    EXPECT_STREQ(pastedBuffer, "ABCDEF \x9F~");
}

TEST_F(InputBoxTest, TheFieldHoldsAtMostTwentyFourCharactersTypedOrPasted) {
    char buffer[25] = "";
    std::string typed;
    std::string pasted;
    BellCounter bells;
    ASSERT_TRUE(bells.Usable());
    int bellsWhileRoom = -1, bellsWhenFull = -1, bellsForPaste = -1;
    Ask(buffer, [&](Fl_Window* open, Fl_Input* field) {
        bells.Rung();
        platform::SendText(open, "ääääääääääääääääääääabcd");
        bellsWhileRoom = bells.Rung();
        platform::SendText(open, "e");
        bellsWhenFull = bells.Rung();
        platform::SendText(open, "fgh");
        typed = field->value();
        field->value("");
        bells.Rung();
        Fl::e_text = const_cast<char*>("line one\nline two and more text");
        Fl::e_length = static_cast<int>(std::strlen(Fl::e_text));
        field->handle(FL_PASTE);
        pasted = field->value();
        bellsForPaste = bells.Rung();
        platform::ClickWidget(fixture::FindByLabel(open, "&OK"));
    });
    EXPECT_EQ(typed, "ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄABCD");
    EXPECT_EQ(pasted, "LINE ONELINE TWO AND MOR");
    EXPECT_EQ(std::strlen(buffer), 24u);
    // The 24th character goes in silently; the first one too many is refused with a beep.
    EXPECT_EQ(bellsWhileRoom, 0);
    EXPECT_EQ(bellsWhenFull, 1);
    EXPECT_EQ(bellsForPaste, 1);
}

// The limit counts what stays and what comes: typing over a selection of a full field replaces
// it, and one character more than the room is refused.
TEST_F(InputBoxTest, TypingOverASelectionOfAFullFieldReplacesIt) {
    char buffer[25] = "ABCDEFGHIJKLMNOPQRSTUVWX";
    std::string full;
    std::string replaced;
    Ask(buffer, [&](Fl_Window* open, Fl_Input* field) {
        field->position(24);
        platform::SendText(open, "y");
        full = field->value();
        field->position(5, 2);  // CDE selected
        platform::SendText(open, "\xC3\xA4\xC3\xB6xy");
        replaced = field->value();
        platform::ClickWidget(fixture::FindByLabel(open, "&OK"));
    });
    EXPECT_EQ(full, "ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_EQ(replaced, "AB\xC3\x84\xC3\x96XFGHIJKLMNOPQRSTUVWX");
    EXPECT_STREQ(buffer, "AB\xC4\xD6XFGHIJKLMNOPQRSTUVWX");
}

TEST_F(InputBoxTest, CancelLeavesTheBufferAsItWas) {
    char buffer[25] = "Etsitty";
    const int result = Ask(buffer, [&](Fl_Window* open, Fl_Input*) {
        platform::SendText(open, "xyz");
        platform::ClickWidget(fixture::FindByLabel(open, "&Cancel"));
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_STREQ(buffer, "Etsitty");
}

TEST_F(InputBoxTest, MnemonicsInTheBoxNeedAltWhileTheFieldHasTheFocus) {
    char buffer[25] = "";
    const int result = Ask(buffer, [&](Fl_Window* open, Fl_Input* field) {
        platform::SendText(open, "oc");  // letters of "&OK" and "&Cancel" go into the field
        EXPECT_STREQ(field->value(), "OC");
        platform::SendKey(open, 'c', "c", FL_ALT);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_STREQ(buffer, "");
}

}  // namespace
