#include "almanac/daytext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "tests/scratch_folder.h"

namespace {

using almanac::FixedClock;

const FixedClock kWednesday({1994, 12, 7, 3}, {12, 0, 0});  // Keskiviikko 07.12.1994

const std::string kNameDays = "NIMIP\xC4IV\xC4\xC4NS\xC4 VIETT\xC4\xC4:";
const std::string kHistory = "TAPAHTUNUT HISTORIASSA:";
const std::string kBirthdays = "SYNTYM\xC4P\xC4IV\xC4T:";
const std::string kReminders = "MUISTA:";
const std::string kWordOfDay = "P\xC4IV\xC4N SANA:";

struct Composed {
    std::string text;
    int scanTotal = 0;
};

// Each test runs in a fresh folder of its own, since the day files are opened by bare name.
class ComposeDayTextTest : public ScratchFolderTest {
  protected:
    static Composed Compose(std::string_view key, bool search, bool periodic,
                            const almanac::Clock& clock = kWednesday) {
        Composed composed;
        composed.text = "previous view";
        almanac::ComposeDayText(clock, "", key, search, periodic, composed.scanTotal,
                                composed.text);
        return composed;
    }
};

TEST_F(ComposeDayTextTest, TodayWithNameDaysAndAWeeklyReminder) {
    Write("ALMIKO.NIM",
          " 06.12.0000  Niilo\r\n"
          " 07.12.0000  Aatu\r\n"
          " 07.12.1901  Jaakko\n");  // 17 + 1 and 19 + 1 counted
    Write("ALMIKO.HIS", " 06.12.1917  Itsen\xE4isyysp\xE4iv\xE4\r\n");
    Write("ALMIKO.MUI",
          " 00.00.VVV1  Maanantaipalaveri\r\n"
          " 00.00.VVV3  Viikkopalaveri\r\n"  // 27 + 1
          " 00.00.KK 7  Vuokra\r\n"          // 19 + 1
          " 00.00.KK17  Toinen vuokra\r\n");
    const Composed today = Compose("07.12.", false, true);
    EXPECT_EQ(today.text, "\r\n" + kNameDays +
                              "\r\n"
                              "07.12. Aatu\r\n"
                              "07.12.1901 Jaakko\r\n"
                              "\r\n" +
                              kReminders +
                              "\r\n"
                              " Viikkopalaveri\r\n"
                              " Vuokra\r\n"
                              "\r\n");
    EXPECT_EQ(today.scanTotal, 18 + 20 + 28 + 20);

    // Another day's view takes only the date key.
    const Composed otherDay = Compose("07.12.", false, false);
    EXPECT_EQ(otherDay.text, "\r\n" + kNameDays + "\r\n07.12. Aatu\r\n07.12.1901 Jaakko\r\n\r\n");
    EXPECT_EQ(otherDay.scanTotal, 18 + 20);
}

TEST_F(ComposeDayTextTest, WeeklyAndMonthlyKeysAreHiddenOnlyWhenActive) {
    Write("ALMIKO.MUI",
          " 00.00.VVV1  Meeting\n"
          " 00.00.KK 5  Rent\n"
          " 00.00.KK15  Insurance\n");
    const FixedClock monday5th({1994, 12, 5, 1}, {});
    const FixedClock thursday15th({1994, 12, 15, 4}, {});
    struct Case {
        const char* what;
        Composed composed;
        std::string expected;
    } cases[] = {
        {"Monday the 5th", Compose("05.12.", false, true, monday5th),
         "\r\n" + kReminders + "\r\n Meeting\r\n Rent\r\n\r\n"},
        {"Thursday the 15th", Compose("15.12.", false, true, thursday15th),
         "\r\n" + kReminders + "\r\n Insurance\r\n\r\n"},
        {"Monday the 5th, no periodic entries", Compose("05.12.", false, false, monday5th), "\r\n"},
        {"search, Monday", Compose("MEETING", true, false, monday5th),
         "Etsitty : MEETING\r\n\r\n" + kReminders + "\r\nVVV1 Meeting\r\n\r\n"},
        {"search for the monthly key", Compose("KK 5", true, false, monday5th),
         "Etsitty : KK 5\r\n\r\n" + kReminders + "\r\nKK 5 Rent\r\n\r\n"},
        // The input box delivers capitals; a key with small letters never matches.
        {"search in small letters", Compose("meeting", true, false, monday5th),
         "Etsitty : meeting\r\n\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.composed.text, c.expected) << c.what;
}

TEST_F(ComposeDayTextTest, SearchTitleAndEveryHeadingInFileOrder) {
    Write("ALMIKO.SAN", " 00.00.0000  Joulupukki\n");
    Write("ALMIKO.MUI", " 24.12.0000  Joulukinkku uuniin\n");
    Write("ALMIKO.SYN", " 24.12.1950  Joulun lapsi\n");
    Write("ALMIKO.HIS", " 25.12.0800  Kaarle Suuri, jouluna\n");
    Write("ALMIKO.NIM", " 24.12.0000  Aatami, Eeva (joulu)\n 25.12.0000  Joulup\xE4iv\xE4 ei\n");
    const Composed found = Compose("JOULU", true, false);
    EXPECT_EQ(found.text, "Etsitty : JOULU\r\n\r\n" + kNameDays +
                              "\r\n24.12. Aatami, Eeva (joulu)\r\n25.12. Joulup\xE4iv\xE4 ei\r\n"
                              "\r\n" +
                              kHistory + "\r\n25.12.0800 Kaarle Suuri, jouluna\r\n\r\n" +
                              kBirthdays + "\r\n24.12.1950 Joulun lapsi\r\n\r\n" + kReminders +
                              "\r\n24.12. Joulukinkku uuniin\r\n\r\n" + kWordOfDay +
                              "\r\n Joulupukki\r\n\r\n");
}

TEST_F(ComposeDayTextTest, DateInsideTheEntryTextSelectsTheLine) {
    Write("ALMIKO.HIS",
          " 01.01.1900  Sovittiin 24.12. vietett\xE4v\xE4ksi\n"
          " 23.12.1900  Ei t\xE4m\xE4\n");
    EXPECT_EQ(Compose("24.12.", false, false).text,
              "\r\n" + kHistory + "\r\n01.01.1900 Sovittiin 24.12. vietett\xE4v\xE4ksi\r\n\r\n");
}

TEST_F(ComposeDayTextTest, FieldsOfShortAndOddLines) {
    const struct {
        const char* line;
        const char* shown;
    } cases[] = {
        {" 24.12.1994  Nimi", "24.12.1994 Nimi"},
        {" 24.12.0000  Pyh\xE4", "24.12. Pyh\xE4"},
        {" 24.12.1994  ", "24.12.1994 "},  // 13 characters: no entry text
        {" 24.12.1994", "24.12.1994 "},
        {" 24.12.19", "24.12.19 "},
        {" 24.12.", "24.12. "},  // 7 characters: no year either
        {"24.12.", "4.12. "},
        {" 24.12.1994XXoma sarake", "24.12.1994 oma sarake"},
        {"X24.12.1994  kirjaimet s\xE4ilyv\xE4t", "24.12.1994 kirjaimet s\xE4ilyv\xE4t"},
        {"   24.12.    siirtynyt", "  24.12.   siirtynyt"},
    };
    for (const auto& c : cases) {
        Write("ALMIKO.NIM", std::string(c.line) + "\n");
        EXPECT_EQ(Compose("24.12.", false, false).text,
                  "\r\n" + kNameDays + "\r\n" + c.shown + "\r\n\r\n")
            << "line \"" << c.line << "\"";
    }
}

TEST_F(ComposeDayTextTest, ScanTotalCountsCharactersAsRead) {
    const struct {
        const char* content;
        int counted;
    } cases[] = {
        {" 24.12.0000  A\r\n", 15},  // the CR is dropped, the LF counts
        {" 24.12.0000  A\n", 15},
        {" 24.12.0000  A", 14},  // last line without a line feed
        {" 24.12.0000  A\n 25.12.0000  B\n", 15},
        {" 24.12.0000  A\r\n 24.12.0000  BB\r\n", 15 + 16},
    };
    for (const auto& c : cases) {
        Write("ALMIKO.SAN", c.content);
        EXPECT_EQ(Compose("24.12.", false, false).scanTotal, c.counted) << c.content;
    }
}

TEST_F(ComposeDayTextTest, AllFilesMissing) {
    EXPECT_EQ(Compose("07.12.", false, true).text, "\r\n");
    EXPECT_EQ(Compose("ABC", true, false).text, "Etsitty : ABC\r\n\r\n");
    EXPECT_EQ(Compose("ABC", true, false).scanTotal, 0);
}

TEST_F(ComposeDayTextTest, NothingAfterCtrlZ) {
    Write("ALMIKO.NIM", " 24.12.0000  Ennen\r\n\x1A 24.12.0000  J\xE4lkeen\r\n");
    Write("ALMIKO.HIS", " 24.12.1900  Ennen \x1A 24.12. j\xE4lkeen\r\n 24.12.1901  Ei\r\n");
    EXPECT_EQ(Compose("24.12.", false, false).text, "\r\n" + kNameDays +
                                                        "\r\n24.12. Ennen\r\n\r\n" + kHistory +
                                                        "\r\n24.12.1900 Ennen \r\n\r\n");
}

// Lines of 99 characters and a line feed count 100 each.
std::string HundredCountLines(int count, char mark) {
    std::string lines;
    for (int i = 0; i < count; ++i) lines += " 24.12.0000  " + std::string(86, mark) + "\n";
    return lines;
}

int CountOf(const std::string& text, std::string_view part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST_F(ComposeDayTextTest, StopsOnceTheTotalReaches8000) {
    Write("ALMIKO.NIM", HundredCountLines(85, 'n'));
    Write("ALMIKO.HIS", HundredCountLines(1, 'h'));
    Write("ALMIKO.SAN", HundredCountLines(1, 's'));
    const Composed composed = Compose("24.12.", false, false);
    EXPECT_EQ(composed.scanTotal, 8000);
    EXPECT_EQ(CountOf(composed.text, "24.12. nnn"), 80);
    EXPECT_EQ(composed.text.find(kHistory), std::string::npos);
    EXPECT_EQ(composed.text.find(kWordOfDay), std::string::npos);
    EXPECT_EQ(composed.text.substr(composed.text.size() - 5), "n\r\n\r\n");  // no marker

    // The line that crosses the limit is still shown, in whichever file it lies; nothing after it.
    Write("ALMIKO.NIM", HundredCountLines(79, 'n'));
    Write("ALMIKO.HIS", HundredCountLines(2, 'h'));
    const Composed crossing = Compose("24.12.", false, false);
    EXPECT_EQ(crossing.scanTotal, 8000);
    EXPECT_EQ(CountOf(crossing.text, "24.12. nnn"), 79);
    EXPECT_EQ(CountOf(crossing.text, "24.12. hhh"), 1);
    EXPECT_EQ(crossing.text.find(kWordOfDay), std::string::npos);

    Write("ALMIKO.HIS", " 24.12.0000  " + std::string(500, 'h') + "\n" + HundredCountLines(1, 'h'));
    const Composed over = Compose("24.12.", false, false);
    EXPECT_EQ(over.scanTotal, 7900 + 514);
    EXPECT_EQ(CountOf(over.text, "24.12. hhh"), 1);
}

TEST_F(ComposeDayTextTest, LongResultIsNeverCut) {
    // Very short selected lines make more text than they count: each "abc" counts 4 and shows
    // as "bc \r\n", so the 2000 lines taken give about 10,000 characters.
    std::string lines;
    for (int i = 0; i < 2500; ++i) lines += "abc\n";
    Write("ALMIKO.NIM", lines);
    Write("ALMIKO.SAN", "abc\n");
    const Composed composed = Compose("ABC", true, false);
    EXPECT_EQ(composed.scanTotal, 8000);
    EXPECT_EQ(CountOf(composed.text, "bc \r\n"), 2000);
    const std::string head = "Etsitty : ABC\r\n\r\n" + kNameDays + "\r\n";
    EXPECT_EQ(composed.text.size(), head.size() + std::size_t{2000} * 5 + 2);
    EXPECT_EQ(composed.text.substr(0, head.size()), head);
}

TEST_F(ComposeDayTextTest, Utf8DayFileShowsLikeTheWindows1252One) {
    Write("ALMIKO.NIM", " 24.12.0000  M\xE4nty ja \xD6\xF6kk\xF6\r\n 25.12.0000  Muu\r\n");
    const Composed fromAnsi = Compose("24.12.", false, false);
    const Composed foundAnsi = Compose("M\xC4NTY", true, false);

    Write("ALMIKO.NIM",
          "\xEF\xBB\xBF 24.12.0000  M\xC3\xA4nty ja \xC3\x96\xC3\xB6kk\xC3\xB6\r\n"
          " 25.12.0000  Muu\r\n");
    const Composed fromUtf8 = Compose("24.12.", false, false);
    const Composed foundUtf8 = Compose("M\xC4NTY", true, false);

    EXPECT_EQ(fromAnsi.text, "\r\n" + kNameDays + "\r\n24.12. M\xE4nty ja \xD6\xF6kk\xF6\r\n\r\n");
    EXPECT_EQ(fromUtf8.text, fromAnsi.text);
    EXPECT_EQ(fromUtf8.scanTotal, fromAnsi.scanTotal);
    EXPECT_EQ(foundUtf8.text, foundAnsi.text);
    EXPECT_NE(foundAnsi.text.find("M\xE4nty"), std::string::npos);
}

// Each line in its own encoding: a UTF-8 line appended to a Windows-1252 file (as `echo >>`
// writes it) and a 1252 line in a UTF-8 file show alike, a search word with letters above ASCII
// finds its lines in both, and the total counts characters, not bytes.
TEST_F(ComposeDayTextTest, EachLineShowsInItsOwnEncoding) {
    const std::string ansiThenUtf8 =
        " 24.12.0000  M\xE4nty\r\n"
        " 24.12.0000  M\xC3\xA4nty ja \xC3\x96\xC3\xB6kk\xC3\xB6\n";
    const std::string utf8ThenAnsi =
        "\xEF\xBB\xBF 24.12.0000  M\xC3\xA4nty\n"
        " 24.12.0000  M\xE4nty ja \xD6\xF6kk\xF6\r\n";
    const std::string bothLines = "24.12. M\xE4nty\r\n24.12. M\xE4nty ja \xD6\xF6kk\xF6\r\n";
    const struct {
        const char* label;
        const std::string& file;
        const char* key;
        bool search;
        std::string text;
        int total;
    } cases[] = {
        {"1252 then UTF-8, the day", ansiThenUtf8, "24.12.", false,
         "\r\n" + kNameDays + "\r\n" + bothLines + "\r\n", 19 + 28},
        {"1252 then UTF-8, a word in both", ansiThenUtf8, "M\xC4NTY", true,
         "Etsitty : M\xC4NTY\r\n\r\n" + kNameDays + "\r\n" + bothLines + "\r\n", 19 + 28},
        {"1252 then UTF-8, a word in the UTF-8 line", ansiThenUtf8, "\xD6\xD6KK\xD6", true,
         "Etsitty : \xD6\xD6KK\xD6\r\n\r\n" + kNameDays +
             "\r\n24.12. M\xE4nty ja \xD6\xF6kk\xF6\r\n\r\n",
         28},
        {"UTF-8 then 1252, the day", utf8ThenAnsi, "24.12.", false,
         "\r\n" + kNameDays + "\r\n" + bothLines + "\r\n", 19 + 28},
        {"UTF-8 then 1252, a word in the 1252 line", utf8ThenAnsi, "JA \xD6\xD6", true,
         "Etsitty : JA \xD6\xD6\r\n\r\n" + kNameDays +
             "\r\n24.12. M\xE4nty ja \xD6\xF6kk\xF6\r\n\r\n",
         28},
    };
    for (const auto& c : cases) {
        Write("ALMIKO.NIM", c.file);
        const Composed composed = Compose(c.key, c.search, false);
        EXPECT_EQ(composed.text, c.text) << c.label;
        EXPECT_EQ(composed.scanTotal, c.total) << c.label;
    }
}

TEST(CopyField, FixedColumnsOfALine) {
    const struct {
        const char* src;
        std::size_t start, length;
        const char* expected;
    } cases[] = {
        {" 24.12.1994  Nimi", 1, 6, "24.12."},
        {" 24.12.1994  Nimi", 7, 4, "1994"},
        {" 24.12.1994  Nimi", 13, 1024, "Nimi"},
        {" 24.12.19", 7, 4, "19"},
        {" 24.12.", 7, 4, ""},
        {" 24.12.", 13, 1024, ""},
        {"", 0, 5, ""},
        {"abc", 2, 0, ""},
        {"abc", 0, 3, "abc"},
        {"abc", 3, 1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(almanac::CopyField(c.src, c.start, c.length), c.expected)
            << "\"" << c.src << "\" from " << c.start << ", " << c.length;
    }
}

}  // namespace

namespace {

// Rule lines show on the day their rule falls, in their file's place, with the day's date and no
// year; lines that only mention a rule's key text are left to the view's own keys.
TEST_F(ComposeDayTextTest, RuleLinesOnTheirDays) {
    Write("ALMIKO.MUI",
          " 03.04.0000  Kiinte\xE4\r\n"
          " PAAS-02     Pitk\xE4perjantai\r\n"
          " paas+01     Toinen\n"
          " 00.00.VVV5  Perjantaisin PAAS ja >PE ja <PE\n"
          " 00.00.VVV4  Torstaisin PAAS ja >PE\n"
          " 03.04<PE    Viimeinen perjantai\n"
          " 28.03>PE    Ensimm\xE4inen perjantai 03.04.\n"
          " 04.04>PE    Ei t\xE4n\xE4\xE4n\n");
    // Friday 3 April 2026 is Good Friday.
    const FixedClock goodFriday({2026, 4, 3, 5}, {});
    EXPECT_EQ(Compose("03.04.", false, true, goodFriday).text,
              "\r\n" + kReminders +
                  "\r\n"
                  "03.04. Kiinte\xE4\r\n"
                  "03.04. Pitk\xE4perjantai\r\n"
                  " Perjantaisin PAAS ja >PE ja <PE\r\n"
                  "03.04. Viimeinen perjantai\r\n"
                  "03.04. Ensimm\xE4inen perjantai 03.04.\r\n"
                  "\r\n");
    // Another day's view of the same day, asked on another day of the year: the rules by the
    // date, the weekly entries not.
    const FixedClock january({2026, 1, 10, 6}, {});
    EXPECT_EQ(Compose("03.04.", false, false, january).text,
              "\r\n" + kReminders +
                  "\r\n"
                  "03.04. Kiinte\xE4\r\n"
                  "03.04. Pitk\xE4perjantai\r\n"
                  "03.04. Viimeinen perjantai\r\n"
                  "03.04. Ensimm\xE4inen perjantai 03.04.\r\n"
                  "\r\n");
    EXPECT_EQ(Compose("06.04.", false, false, january).text,
              "\r\n" + kReminders + "\r\n06.04. Toinen\r\n\r\n");
    // In 2027 Good Friday is 26.3.; the line holding 03.04. in its text still shows by it.
    EXPECT_EQ(Compose("03.04.", false, false, FixedClock({2027, 6, 1, 2}, {})).text,
              "\r\n" + kReminders +
                  "\r\n"
                  "03.04. Kiinte\xE4\r\n"
                  "28.03>PE   Ensimm\xE4inen perjantai 03.04.\r\n"
                  "\r\n");
    // A search shows a rule line as it is written.
    EXPECT_EQ(Compose("PITK\xC4PERJANTAI", true, false).text,
              std::string(almanac::kSearchTitle) + "PITK\xC4PERJANTAI\r\n\r\n" + kReminders +
                  "\r\nPAAS-02    Pitk\xE4perjantai\r\n\r\n");
    // A day on which no rule falls and no key stands.
    EXPECT_EQ(Compose("05.04.", false, false, january).text, "\r\n");
}

TEST_F(ComposeDayTextTest, RuleLinesCountTowardsTheTotal) {
    Write("ALMIKO.MUI", " PAAS-02     Pitk\xE4perjantai\r\n 00.00.VVV4  PAAS\n");
    const Composed composed = Compose("03.04.", false, true, FixedClock({2026, 4, 3, 5}, {}));
    EXPECT_EQ(composed.scanTotal, 27 + 1);
}

}  // namespace
