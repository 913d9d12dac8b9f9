// The view follows the day files: a change to any of them composes the view on show again
// (today's with its weekly and monthly entries, a chosen day, a search), a burst of changes
// once, keeping the scroll position where the text before it is unchanged; F5 does the same by
// hand, also for a change the watch cannot see.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "charset/literal.h"
#include "platform/test_seams.h"
#include "resources/ids.h"
#include "tests/shell/fixture.h"

namespace shelltest {
namespace {

constexpr unsigned kF5 = 0xFFC2;  // the X keysym

// Saves a day file as editors do: the new content written beside it, then renamed over it.
void SaveAsEditorsDo(const char* name, const std::string& bytes) {
    const std::string temporary = std::string(".") + name + ".tmp";
    WriteFile(temporary.c_str(), bytes);
    std::filesystem::rename(temporary, name);
}

void Append(const char* name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::app) << bytes;
}

class FollowTest : public ShellTest {
  protected:
    // Waits until the day text holds the text; false after five seconds.
    bool ShowsSoon(const std::string& text) {
        return platform::WaitFor([&] { return Text(ID_DAYTEXT).find(text) != std::string::npos; });
    }
};

TEST_F(FollowTest, TodaysViewTakesABirthdaySavedInTheEditor) {
    Start();
    const int reports = platform::FolderChangesReportedForTesting();
    SaveAsEditorsDo("ALMIKO.SYN",
                    " 07.12.1960  Liisa\r\n 07.12.1985  Ville\r\n 08.12.1970  Pekka\r\n");
    ASSERT_TRUE(ShowsSoon("07.12.1985 Ville"));
    std::string expected = kTodayText;
    expected.insert(expected.find("\r\n\r\nMUISTA:"), "\r\n07.12.1985 Ville");
    EXPECT_EQ(Shown(), (Screen{"Tänään on :"_ansi, "Keskiviikko 07.12.1994", "12:00", expected}))
        << "today's view, its weekly and monthly reminders included";
    EXPECT_EQ(platform::FolderChangesReportedForTesting(), reports + 1);
}

TEST_F(FollowTest, AChosenDayStaysThatDay) {
    Start();
    AnswerInputBox("8,12", IDOK);
    Command(ID_SHOWDATE);
    ASSERT_EQ(Text(ID_DAYTEXT), kChosenDayText);
    Append("ALMIKO.MUI", " 08.12.0000  Hammaslääkäri\r\n"_ansi);
    ASSERT_TRUE(ShowsSoon("Hammaslääkäri"_ansi));
    EXPECT_EQ(Shown(),
              (Screen{"Päiväys:"_ansi, "Päivä, jonka tapahtumat näytän: 08.12."_ansi, "12:00",
                      "\r\nNIMIP\xC4IV\xC4\xC4NS\xC4 VIETT\xC4\xC4:\r\n08.12. Kyllikki\r\n"
                      "\r\nSYNTYM\xC4P\xC4IV\xC4T:\r\n08.12.1970 Pekka\r\n"
                      "\r\nMUISTA:\r\n08.12. Hammasl\xE4\xE4k\xE4ri\r\n"
                      "\r\n"}))
        << "no weekly or monthly entries on a chosen day";
}

// The holidays and flag days stand first in the window, a day's by its date or by a rule; the
// view follows their file as it does the others, and without it is the five files' view.
TEST_F(FollowTest, TheHolidaysComeFirstAndTheirFileIsFollowed) {
    WriteFile("ALMIKO.JUH", " 07.12.0000  Juhla. Liputusp\xE4iv\xE4.\r\n 08.12>TO    Torstai\r\n");
    const std::string heading = "\r\nJUHLA- JA LIPUTUSP\xC4IV\xC4T:\r\n";
    Start();
    EXPECT_EQ(Text(ID_DAYTEXT), heading + "07.12. Juhla. Liputusp\xE4iv\xE4.\r\n" + kTodayText);
    AnswerInputBox("8,12", IDOK);
    Command(ID_SHOWDATE);
    EXPECT_EQ(Text(ID_DAYTEXT), heading + "08.12. Torstai\r\n" + kChosenDayText)
        << "Thursday 8.12.1994 is the Thursday on or after 8.12.";
    std::filesystem::remove("ALMIKO.JUH");
    ASSERT_TRUE(platform::WaitFor([&] { return Text(ID_DAYTEXT) == kChosenDayText; }))
        << Text(ID_DAYTEXT);
}

// A search runs again; a search word refused since then changes nothing of that.
TEST_F(FollowTest, ASearchRunsAgain) {
    Start();
    AnswerInputBox("JOULU", IDOK);
    Command(ID_SEARCH);
    ASSERT_EQ(Text(ID_DAYTEXT), kSearchText);
    AnswerInputBox("JO", IDOK);
    AnswerMessageBox(IDOK);
    Command(ID_SEARCH);
    Append("ALMIKO.SAN", " 24.12.0000  Joulu on juhlista suurin\r\n");
    ASSERT_TRUE(ShowsSoon("Joulu on juhlista suurin"));
    EXPECT_EQ(Text(ID_DAYTEXT), std::string(kSearchText, std::strlen(kSearchText) - 2) +
                                    "\r\nP\xC4IV\xC4N SANA:\r\n24.12. Joulu on juhlista suurin\r\n"
                                    "\r\n");
    EXPECT_EQ(window_->CurrentKey(), "JOULU");
}

TEST_F(FollowTest, ABurstOfChangesIsOneComposition) {
    Start();
    const int reports = platform::FolderChangesReportedForTesting();
    // A copy of five files over the old ones.
    WriteFile("ALMIKO.NIM", " 07.12.0000  Uusi\r\n");
    WriteFile("ALMIKO.HIS", "");
    WriteFile("ALMIKO.SYN", "");
    WriteFile("ALMIKO.MUI", "");
    WriteFile("ALMIKO.SAN", " 07.12.0000  Viimeinen\r\n");
    ASSERT_TRUE(ShowsSoon("Viimeinen"));
    EXPECT_EQ(Text(ID_DAYTEXT),
              "\r\nNIMIP\xC4IV\xC4\xC4NS\xC4 VIETT\xC4\xC4:\r\n07.12. Uusi\r\n"
              "\r\nP\xC4IV\xC4N SANA:\r\n07.12. Viimeinen\r\n"
              "\r\n");
    // One more change, waited for, closes the count.
    Append("ALMIKO.SAN", " 07.12.0000  Aivan viimeinen\r\n");
    ASSERT_TRUE(ShowsSoon("Aivan viimeinen"));
    EXPECT_EQ(platform::FolderChangesReportedForTesting(), reports + 2);
}

// On a machine that slept through midnight no tick has come yet when a change (or F5) composes
// today's view again: it is the new day's, with the new day's weekly and monthly entries.
TEST_F(FollowTest, TodaysViewOfADayGoneIsTheNewDays) {
    Start();
    clock_.Set(kThursday, {7, 30, 0});
    Append("ALMIKO.SYN", " 08.12.1985  Ville\r\n");
    ASSERT_TRUE(ShowsSoon("Ville"));
    std::string expected = kThursdayText;
    expected.insert(expected.find("\r\n\r\nMUISTA:"), "\r\n08.12.1985 Ville");
    EXPECT_EQ(Shown(), (Screen{"Tänään on :"_ansi, "Torstai 08.12.1994", "12:00", expected}));
}

// Made through a link to a file in another folder, a change is one the watch cannot see: F5
// brings it, and leaves the view it shows (a chosen day stays that day).
TEST_F(FollowTest, F5ComposesTheViewOnShowAgain) {
    const std::filesystem::path elsewhere = folder_ / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::rename("ALMIKO.SYN", elsewhere / "ALMIKO.SYN");
    std::filesystem::create_symlink(elsewhere / "ALMIKO.SYN", "ALMIKO.SYN");
    Start();
    AnswerInputBox("8,12", IDOK);
    Command(ID_SHOWDATE);
    ASSERT_EQ(Text(ID_DAYTEXT), kChosenDayText);
    {
        std::ofstream(elsewhere / "ALMIKO.SYN", std::ios::binary | std::ios::app)
            << " 08.12.1999  Tuure\r\n";
    }
    platform::Settle();
    EXPECT_EQ(Text(ID_DAYTEXT), kChosenDayText);
    platform::PressKeyForTesting(kF5);
    EXPECT_EQ(Shown(),
              (Screen{"Päiväys:"_ansi, "Päivä, jonka tapahtumat näytän: 08.12."_ansi, "12:00",
                      "\r\nNIMIP\xC4IV\xC4\xC4NS\xC4 VIETT\xC4\xC4:\r\n08.12. Kyllikki\r\n"
                      "\r\nSYNTYM\xC4P\xC4IV\xC4T:\r\n08.12.1970 Pekka\r\n"
                      "08.12.1999 Tuure\r\n"
                      "\r\n"}));
    // The right click keeps its meaning: back to today.
    platform::ClickForTesting(window_, 119, 368, 3);
    EXPECT_EQ(Text(ID_DATELABEL), "Tänään on :"_ansi);
}

// A long view scrolled down stays where it was when a later part changes, and starts at the top
// again when the text before the first line on show changed.
TEST_F(FollowTest, TheScrollPositionStaysWhereTheTextBeforeItIsUnchanged) {
    std::string names;
    for (int i = 0; i < 80; ++i)
        names += " 07.12.0000  Nimi " + std::to_string(i) +
                 " jolla on pitkä lisäteksti, joka ei mahdu alueen leveyteen mitenkään\r\n"_ansi;
    WriteFile("ALMIKO.NIM", names);
    Start();
    platform::ScrollForTesting(window_->DayText, 40, 30);
    ASSERT_EQ(platform::TopLineOf(window_->DayText), 40);
    const int horizontal = platform::HorizontalScrollOf(window_->DayText);
    ASSERT_GT(horizontal, 0);

    Append("ALMIKO.SAN", " 07.12.0000  Lis\xE4\xE4 sanoja\r\n");
    ASSERT_TRUE(ShowsSoon("Lis\xE4\xE4 sanoja"));
    EXPECT_EQ(platform::TopLineOf(window_->DayText), 40);
    EXPECT_EQ(platform::HorizontalScrollOf(window_->DayText), horizontal);

    // F5 with nothing changed keeps the view too.
    platform::PressKeyForTesting(kF5);
    EXPECT_EQ(platform::TopLineOf(window_->DayText), 40);

    SaveAsEditorsDo("ALMIKO.NIM", " 07.12.0000  Ensin t\xE4m\xE4\r\n" + names);
    ASSERT_TRUE(ShowsSoon("Ensin t\xE4m\xE4"));
    EXPECT_EQ(platform::TopLineOf(window_->DayText), 1);
    EXPECT_EQ(platform::HorizontalScrollOf(window_->DayText), 0);
}

}  // namespace
}  // namespace shelltest
