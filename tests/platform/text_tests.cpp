// The small services: 1252 literals, upper-casing, cursors, icons and the desktop.
#include <gtest/gtest.h>

#include <cstring>

#include "charset/charset.h"
#include "fixture.h"

namespace {

TEST(AnsiLiteral, ConvertsEveryCharacterOfTheCodePageAsTheCharsetModuleDoes) {
    const std::string utf8 = "Tänään on : €‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ ¡¿ÀÿÄÖÅäöå";
    const std::string converted = "Tänään on : €‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ ¡¿ÀÿÄÖÅäöå"_ansi;
    EXPECT_EQ(converted, charset::Utf8To1252(utf8));
    EXPECT_EQ(std::strlen("Päiväys:"_ansi), 8u);
}

TEST(AnsiUpper, UpperCasesFinnishLettersInPlace) {
    char text[] = "p\xE4iv\xE4\xE4 \xF6\xE5 \xFF \x9A";
    EXPECT_EQ(AnsiUpper(text), text);
    EXPECT_STREQ(text, "P\xC4IV\xC4\xC4 \xD6\xC5 \x9F \x8A");
    EXPECT_EQ(AnsiUpper(nullptr), nullptr);
}

TEST(Cursor, StandardCursorsLoadAndSetCursorGivesThePreviousOne) {
    const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    const HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(wait, nullptr);
    EXPECT_NE(arrow, wait);
    EXPECT_EQ(LoadCursor(nullptr, 12345), nullptr);
    fixture::TTestApp app;
    ASSERT_NE(fixture::ShowTestWindow(app), nullptr);
    SetCursor(arrow);
    EXPECT_EQ(SetCursor(wait), arrow);
    EXPECT_EQ(SetCursor(arrow), wait);
}

TEST(Resources, IconsDialogsAndMenusAreFoundByNameOrNumber) {
    EXPECT_NE(LoadIcon(&fixture::kResources, 1), nullptr);
    EXPECT_EQ(LoadIcon(&fixture::kResources, 2), nullptr);
    EXPECT_EQ(LoadIcon(nullptr, 1), nullptr);
    EXPECT_NE(fixture::kResources.FindDialog("editoi_dialog"), nullptr) << "names ignore case";
    EXPECT_NE(fixture::kResources.FindDialog(32514), nullptr);
    EXPECT_EQ(fixture::kResources.FindDialog("32514"), nullptr);
    EXPECT_NE(fixture::kResources.FindMenu("MENU_1"), nullptr);
}

TEST(Desktop, TheDesktopRectangleIsTheScreen) {
    RECT rect;
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &rect));
    // tests/with-xvfb.sh runs a 1024 x 768 screen.
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 1024);
    EXPECT_EQ(rect.bottom, 768);
    EXPECT_FALSE(GetWindowRect(nullptr, &rect));
}

}  // namespace
