// The Windows-1252 boundary of the edit controls: text shown as UTF-8 with LF line ends,
// selections read back as 1252 positions in the text as set, where a line break is CR LF.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "fixture.h"
#include "platform/textmap.h"

namespace {

struct MapCase {
    const char* text;     // 1252, as the shell sets it
    const char* display;  // UTF-8, as FLTK shows it
    int displayOffset;
    int originalPosition;  // what the display offset reads back as
};

TEST(TextMap, LineBreaksBecomeLineFeedsAndPositionsCountCrLfAndOneByteLetters) {
    const MapCase cases[] = {
        {"", "", 0, 0},
        {"ab\r\ncd", "ab\ncd", 3, 4},                // after the break: CR and LF counted
        {"ab\r\ncd", "ab\ncd", 2, 2},                // the break itself stands at its CR
        {"\xE4iti\r\n\xC4iti", "äiti\nÄiti", 6, 6},  // ä is one 1252 byte, two UTF-8 bytes
        {"\xE4iti\r\n\xC4iti", "äiti\nÄiti", 2, 1},
        {"\xE4iti\r\n\xC4iti", "äiti\nÄiti", 1, 0},  // inside ä: the start of ä
        {"a\nb\rc", "a\nb\nc", 4, 4},                // a lone LF or CR is one character
        {"\x80\x9F\r\n\r\nx", "€Ÿ\n\nx", 7, 6},      // 3-byte and 2-byte characters, two breaks
        {"abc", "abc", 99, 3},                       // past the end: the end
    };
    for (const MapCase& c : cases) {
        platform::TextMap map;
        map.Set(c.text);
        EXPECT_EQ(map.Display(), c.display) << "text \"" << c.text << "\"";
        EXPECT_EQ(map.ToOriginal(c.displayOffset), c.originalPosition)
            << "text \"" << c.display << "\" offset " << c.displayOffset;
        EXPECT_EQ(map.Original(), c.text);
    }
}

TEST(TextMap, APositionBetweenCrAndLfMapsToTheLineBreak) {
    platform::TextMap map;
    map.Set("ab\r\ncd");
    EXPECT_EQ(map.ToDisplay(2), 2);
    EXPECT_EQ(map.ToDisplay(3), 2);
    EXPECT_EQ(map.ToDisplay(4), 3);
    EXPECT_EQ(map.ToDisplay(-5), 0);
}

class EditTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = fixture::ShowTestWindow(app);
        ASSERT_NE(window, nullptr);
        area = dynamic_cast<Fl_Text_Display*>(platform::WidgetOf(window->Text));
        ASSERT_NE(area, nullptr);
    }
    // Drags the mouse across the text area from one display offset to another, as a user
    // marks text.
    void Drag(int fromOffset, int toOffset) {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        ASSERT_TRUE(area->position_to_xy(fromOffset, &x1, &y1));
        ASSERT_TRUE(area->position_to_xy(toOffset, &x2, &y2));
        Fl_Window* frame = area->window();
        Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
        Fl::e_state = FL_BUTTON1;
        Fl::e_clicks = 0;
        Fl::e_x = x1 + 1;
        Fl::e_y = y1 + 3;
        Fl::handle(FL_PUSH, frame);
        Fl::e_x = x2 - 1;
        Fl::e_y = y2 + 3;
        Fl::handle(FL_DRAG, frame);
        Fl::e_state = 0;
        Fl::handle(FL_RELEASE, frame);
    }
    std::string Display() const {
        std::unique_ptr<char, decltype(&std::free)> text(area->buffer()->text(), &std::free);
        return text.get();
    }

    fixture::TTestApp app;
    fixture::TTestWindow* window = nullptr;
    Fl_Text_Display* area = nullptr;
};

TEST_F(EditTest, AMarkedWordReadsBackAs1252PositionsAcrossLineBreaksAndAccents) {
    const char* text =
        "NIMIP\xC4IV\xC4T\r\n\r\n24.12. Aatami, Eeva\r\nP\xE4iv\xE4n sana: \xE4iti\r\n";
    window->Text->SetText(text);
    SendDlgItemMessage(window->HWindow, fixture::kIdText, EM_SETREADONLY, TRUE, 0);
    platform::Settle();
    const std::string shown = Display();
    EXPECT_EQ(shown, "NIMIPÄIVÄT\n\n24.12. Aatami, Eeva\nPäivän sana: äiti\n");

    struct Mark {
        std::string word;  // UTF-8, as the user sees it
        std::string expected1252;
    } marks[] = {
        {"24.12.", "24.12."}, {"äiti", "\xE4iti"}, {"Eeva\nPäivän", "Eeva\r\nP\xE4iv\xE4n"}};
    for (const Mark& mark : marks) {
        const std::size_t at = shown.find(mark.word);
        ASSERT_NE(at, std::string::npos);
        Drag(static_cast<int>(at), static_cast<int>(at + mark.word.size()));
        const long packed = SendDlgItemMessage(window->HWindow, fixture::kIdText, EM_GETSEL, 0, 0);
        int start = 0, end = 0;
        window->Text->GetSelection(start, end);
        EXPECT_EQ(static_cast<int>(LOWORD(packed)), start) << mark.word;
        EXPECT_EQ(static_cast<int>(HIWORD(packed)), end) << mark.word;
        char proposal[25];
        window->Text->GetSubText(proposal, sizeof proposal, start, end);
        EXPECT_EQ(std::string(proposal), mark.expected1252) << mark.word;
        EXPECT_EQ(std::string(text).substr(start, end - start), mark.expected1252) << mark.word;
    }
}

TEST_F(EditTest, WithoutASelectionStartAndEndAreTheCaret) {
    window->Text->SetText("ab\r\ncd\r\n");
    window->Text->SetSelection(4, 4);
    int start = -1, end = -1;
    window->Text->GetSelection(start, end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 4);
    window->Text->SetSelection(1, 5);
    window->Text->GetSelection(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 5);
}

TEST_F(EditTest, TheReadOnlyTextAreaTakesNoTypingOrPasteAndReplacingTheTextScrollsToTheTop) {
    std::string longText;
    for (int i = 0; i < 100; ++i) longText += "rivi " + std::to_string(i) + "\r\n";
    window->Text->SetText(longText.c_str());
    SendDlgItemMessage(window->HWindow, fixture::kIdText, EM_SETREADONLY, TRUE, 0);
    EXPECT_TRUE(window->Text->IsReadOnly());
    area->take_focus();
    platform::SendText(area->window(), "xyz");
    platform::SendKey(area->window(), FL_BackSpace, "\b");
    Fl::e_text = const_cast<char*>("pasted");
    Fl::e_length = 6;
    Fl::handle(FL_PASTE, area->window());
    area->handle(FL_PASTE);
    char copy[2048];
    window->Text->GetText(copy, sizeof copy);
    EXPECT_EQ(std::string(copy), longText.substr(0, sizeof copy - 1));
    std::string whole(longText.size() + 1, '\0');
    EXPECT_EQ(window->Text->GetText(whole.data(), static_cast<int>(whole.size())),
              static_cast<int>(longText.size()));

    area->scroll(80, 0);
    window->Text->SetText("uusi\r\n");
    int x = 0, y = 0;
    EXPECT_TRUE(area->position_to_xy(0, &x, &y)) << "the new text is not shown from its top";
}

TEST(Edit, TextSetBeforeTheWindowExistsIsShownWhenItIsCreated) {
    fixture::TTestApp app;
    app.InitMainWindow();
    app.Window->Text->SetText("ennen\r\nluontia");
    ASSERT_NE(app.MakeWindow(app.Window), nullptr);
    auto* shown = dynamic_cast<Fl_Text_Display*>(platform::WidgetOf(app.Window->Text));
    ASSERT_NE(shown, nullptr);
    std::unique_ptr<char, decltype(&std::free)> text(shown->buffer()->text(), &std::free);
    EXPECT_STREQ(text.get(), "ennen\nluontia");
}

}  // namespace
