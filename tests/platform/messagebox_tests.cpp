// MessageBox on real widgets: its buttons and answers, its texts, and its place on the screen.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

// Opens message boxes, answers them from a delayed action and checks both the returned id and what
// was on screen. MessageBox does not return until it is answered, so AskBox queues its work first;
// the queued action copies the box into a BoxSeen and then calls the test's answer function, which
// clicks, types or closes. The tests therefore look at the copy after the box is gone. The buttons
// are appended to the list, so each call needs a fresh BoxSeen.
struct BoxSeen {
    std::string title;
    std::string text;
    std::vector<std::string> buttons;
    int x = 0, y = 0, w = 0, h = 0;
};

// Shows a message box and, from inside its loop, records it and lets answer act on it.
int AskBox(HWND owner, const char* text, const char* caption, unsigned type, BoxSeen& seen,
           const std::function<void(Fl_Window*)>& answer) {
    platform::RunLater(0.05, [&seen, answer] {
        Fl_Window* box = fixture::ModalWindow();
        // With no box up there is nothing to record or answer; seen stays empty and the later
        // action finds whatever opens afterwards.
        if (box == nullptr)
            return;
        // A label may be null, and a std::string must not be built from a null pointer.
        seen.title = box->label() != nullptr ? box->label() : "";
        seen.x = box->x();
        seen.y = box->y();
        seen.w = box->w();
        seen.h = box->h();
        for (int i = 0; i < box->children(); ++i) {
            Fl_Widget* child = box->child(i);
            // The message body is told apart by its type; any other child with a label counts as a
            // button, in child order.
            if (auto* body = dynamic_cast<platform::StaticText*>(child))
                seen.text = body->Text();
            else if (child->label() != nullptr)
                seen.buttons.push_back(child->label());
        }
        // Comes last, since answering can close the box and its widgets must be read before that.
        answer(box);
    });
    // A fallback: if the answer did not end the box, it is closed after five seconds, so a failing
    // test cannot block the run.
    platform::RunLater(5.0, [] {
        if (Fl_Window* open = fixture::ModalWindow())
            Fl::handle(FL_CLOSE, open);
    });
    return MessageBox(owner, text, caption, type);
}

class MessageBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = fixture::ShowTestWindow(app);
        ASSERT_NE(window, nullptr);
    }
    fixture::TTestApp app;
    fixture::TTestWindow* window = nullptr;
};

TEST_F(MessageBoxTest, YesNoAnswersWithTheButtonPressed) {
    BoxSeen seen;
    int answer =
        AskBox(window->HWindow, "Haluatko jo lopettaa?", "ALMIKO", MB_YESNO | MB_ICONQUESTION, seen,
               [](Fl_Window* box) { platform::ClickWidget(fixture::FindByLabel(box, "&Kyllä")); });
    EXPECT_EQ(answer, IDYES);
    EXPECT_EQ(seen.title, "ALMIKO");
    EXPECT_EQ(seen.text, "Haluatko jo lopettaa?");
    // Labels keep the & that marks the mnemonic, which is why FindByLabel is also given "&Kyllä"
    // and "&Ei".
    EXPECT_EQ(seen.buttons, (std::vector<std::string>{"&Kyllä", "&Ei"}));

    BoxSeen again;
    answer = AskBox(
        window->HWindow, "Haluatko jo lopettaa?", "ALMIKO", MB_YESNO | MB_ICONQUESTION, again,
        [](Fl_Window* box) { platform::ClickWidget(fixture::FindByLabel(box, "&Ei")); });
    EXPECT_EQ(answer, IDNO);
}

TEST_F(MessageBoxTest, KeysAnswerAsInAWindowsMessageBox) {
    struct Case {
        unsigned type;
        int key;
        // The text the key produces, sent along with its key code.
        const char* text;
        int expected;
    } cases[] = {
        {MB_YESNO, FL_Enter, "\r", IDYES},    // Enter: the first button
        {MB_YESNO, FL_Escape, "\x1b", IDNO},  // Escape: the answer that changes nothing
        {MB_YESNO, 'e', "e", IDNO},           // a mnemonic, without Alt in a message box
        {MB_YESNO, 'k', "k", IDYES},         {MB_OK, FL_Escape, "\x1b", IDOK},
        {MB_OK, FL_Enter, "\r", IDOK},
    };
    for (const Case& c : cases) {
        BoxSeen seen;
        const int answer = AskBox(window->HWindow, "teksti", "otsikko", c.type, seen,
                                  [&](Fl_Window* box) { platform::SendKey(box, c.key, c.text); });
        EXPECT_EQ(answer, c.expected) << "type " << c.type << " key " << c.key;
    }
    // Closing the window counts as Escape does: No in a Yes/No box.
    BoxSeen closed;
    EXPECT_EQ(AskBox(window->HWindow, "teksti", "otsikko", MB_YESNO, closed,
                     [](Fl_Window* box) { Fl::handle(FL_CLOSE, box); }),
              IDNO);
}

TEST_F(MessageBoxTest, TextsAre1252AndShownWithoutPrefixOrSymbolHandling) {
    BoxSeen seen;
    const int answer = AskBox(window->HWindow, "Tarkista sy\xF6tt\xF6si! & @b\nToinen rivi",
                              "Virhe?", MB_OK | MB_ICONINFORMATION, seen, [](Fl_Window* box) {
                                  platform::ClickWidget(fixture::FindByLabel(box, "OK"));
                              });
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(seen.title, "Virhe?");
    // Byte F6 is ö in code page 1252, and the widget must hold it as UTF-8. In an FLTK label &
    // would mark a shortcut and @ would start a symbol, so both must come through unchanged.
    EXPECT_EQ(seen.text, "Tarkista syöttösi! & @b\nToinen rivi");
    EXPECT_EQ(seen.buttons, std::vector<std::string>{"OK"});
}

TEST_F(MessageBoxTest, TheBoxIsCentredOnItsOwnerNotUnderTheMouse) {
    Fl_Window* owner = fixture::WindowOf(window);
    // Puts the pointer position FLTK remembers near the screen corner, so a box placed by the
    // mouse would land far from the owner's centre.
    Fl::e_x_root = 5;
    Fl::e_y_root = 5;
    BoxSeen seen;
    AskBox(window->HWindow, "Ajastinvirhe", "Virhe", MB_OK, seen,
           [](Fl_Window* box) { platform::SendKey(box, FL_Enter, "\r"); });
    // Twice the centres, so that rounding a half pixel either way counts as centred.
    EXPECT_NEAR(2 * seen.x + seen.w, 2 * owner->x() + owner->w(), 2);
    // For example, an owner at y 30 and 430 high gives 490; a box 121 high gives 489 at y 184 and
    // 491 at y 185, and both pass.
    EXPECT_NEAR(2 * seen.y + seen.h, 2 * owner->y() + owner->h(), 2);
}

TEST_F(MessageBoxTest, TimersKeepFiringWhileABoxIsOpen) {
    ASSERT_NE(SetTimer(window->HWindow, 1, 20, nullptr), 0u);
    int ticks = 0;
    BoxSeen seen;
    AskBox(window->HWindow, "odota", "x", MB_OK, seen, [&](Fl_Window* box) {
        // Counted from inside the box, so ticks that came before it opened do not help the test
        // pass.
        const int before = window->Ticks;
        // Three ticks of 20 ms need about 60 ms; the limit of 3 seconds runs out before AskBox's
        // five-second close, so that close cannot cut the wait short.
        platform::WaitFor([&] { return window->Ticks >= before + 3; }, 3.0);
        ticks = window->Ticks - before;
        platform::SendKey(box, FL_Enter, "\r");
    });
    EXPECT_GE(ticks, 3);
}

}  // namespace
