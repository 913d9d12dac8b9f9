/*
 * Checks the step from one date to the next, then that composing a run of days in one call gives
 * the same text, byte for byte, as composing each day alone. The fixture writes day files into a
 * scratch folder, builds a list of consecutive dates and hands both to one comparison, which sets
 * the clock to noon of each day in turn. Files must be written before that comparison runs, since
 * both sides read the folder. The test of the file order states its expected bytes outright
 * instead.
 */
#include "almanac/daysahead.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "almanac/calendar.h"
#include "almanac/daytext.h"
#include "tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using almanac::CalendarDate;

// Puts every field of the date into the text, the weekday too, so comparing two texts compares
// whole dates and a failure prints as "1.3.2027 w1".
std::string Text(const CalendarDate& d) {
    return std::to_string(d.day) + "." + std::to_string(d.month) + "." + std::to_string(d.year) +
           " w" + std::to_string(d.weekday);
}

TEST(Calendar, NextDayAcrossMonthsYearsAndLeapDays) {
    const struct {
        CalendarDate from, next;
    } cases[] = {
        {{2026, 12, 22, 2}, {2026, 12, 23, 3}}, {{2026, 12, 31, 4}, {2027, 1, 1, 5}},
        {{2027, 1, 31, 0}, {2027, 2, 1, 1}},    {{2027, 2, 28, 0}, {2027, 3, 1, 1}},
        {{2028, 2, 28, 1}, {2028, 2, 29, 2}},   {{2028, 2, 29, 2}, {2028, 3, 1, 3}},
        {{1900, 2, 28, 3}, {1900, 3, 1, 4}},   // a century is no leap year
        {{2000, 2, 28, 1}, {2000, 2, 29, 2}},  // unless it divides by 400
        {{2027, 4, 30, 5}, {2027, 5, 1, 6}},    {{2027, 6, 30, 3}, {2027, 7, 1, 4}},
        {{2027, 7, 31, 6}, {2027, 8, 1, 0}},    {{2027, 11, 30, 2}, {2027, 12, 1, 3}},
    };
    // The weekday runs from 0 to 6 and wraps on its own, apart from the month: 31.7.2027 with
    // weekday 6 must be followed by 1.8.2027 with weekday 0.
    for (const auto& c : cases) {
        const CalendarDate next = almanac::NextDay(c.from);
        EXPECT_EQ(Text(next), Text(c.next)) << Text(c.from);
    }
}

// No year is passed, so 29.2. counts as real because some year has it, while 30.2. is in none.
// Zeros and numbers past the end give false.
TEST(Calendar, DatesOfSomeYear) {
    const struct {
        int day, month;
        bool real;
    } cases[] = {
        {29, 2, true},  {30, 2, false}, {31, 4, false},  {30, 4, true},  {31, 12, true},
        {31, 1, true},  {0, 1, false},  {32, 1, false},  {1, 13, false}, {1, 0, false},
        {31, 6, false}, {31, 9, false}, {31, 11, false}, {31, 8, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(almanac::IsDateOfSomeYear(c.day, c.month), c.real) << c.day << "." << c.month;
    }
}

// Each test writes its day files into a fresh folder of its own.
class ComposeTodayViewsTest : public ScratchFolderTest {
  protected:
    // The list starts out holding the first day, so a count of 0 or 1 still returns that day.
    // Later weekdays are stepped on from the first one, which must therefore be right for its
    // date.
    static std::vector<CalendarDate> Days(CalendarDate first, int count) {
        std::vector<CalendarDate> days{first};
        while (static_cast<int>(days.size()) < count) days.push_back(almanac::NextDay(days.back()));
        return days;
    }

    // Every day's view must be what the window would show on that day.
    void ExpectTheWindowsViews(const std::vector<CalendarDate>& days) {
        const std::vector<std::string> views = almanac::ComposeTodayViews(Folder().string(), days);
        // Fatal, because the loop below indexes views by the position in days.
        ASSERT_EQ(views.size(), days.size());
        int withEntries = 0;
        for (std::size_t i = 0; i < days.size(); ++i) {
            const almanac::FixedClock clock(days[i], {12, 0, 0});
            char key[16];
            std::snprintf(key, sizeof key, "%02d.%02d.", days[i].day, days[i].month);
            int total = 0;
            std::string expected;
            almanac::ComposeDayText(clock, Folder().string(), key, false, true, total, expected);
            EXPECT_EQ(views[i], expected) << Text(days[i]);
            withEntries += almanac::HoldsEntries(views[i]) ? 1 : 0;
        }
        // Without this the test would also pass when both sides found nothing on every day.
        EXPECT_GT(withEntries, 0);
    }
};

TEST_F(ComposeTodayViewsTest, SameAsEachDaysOwnViewOnTheSampleFiles) {
    const fs::path examples = ALMIKO_EXAMPLES_DIR;
    // A file of the table that the examples lack is simply left out of the folder, so both sides
    // meet the same gap.
    for (const auto& file : almanac::DayFileTable) {
        if (fs::exists(examples / file.fileName))
            fs::copy_file(examples / file.fileName, Folder() / file.fileName);
    }
    // Over a year end and a leap day: every month, so every line is looked at.
    ExpectTheWindowsViews(Days({2027, 12, 20, 1}, 400));
    // A few months, which the scan's filter narrows down to their lines.
    ExpectTheWindowsViews(Days({2028, 1, 25, 2}, 70));
    // Eight days across the year end, 28.12. to 4.1.
    ExpectTheWindowsViews(Days({2027, 12, 28, 2}, 8));
}

TEST_F(ComposeTodayViewsTest, SameAsEachDaysOwnViewOnLinesThatTestTheKeys) {
    // The two dates stand more than 1100 characters apart, so they fall into different pieces of
    // the line, a piece being at most 1023 characters.
    std::string longLine = " 31.12.0000  " + std::string(1100, 'x') + " 01.01. ja VVV5\r\n";
    Write("ALMIKO.NIM",
          " 31.12.0000  Sylvester\r\n"
          " 01.01.0000  Uusi vuosi, mainitsee 02.01.\r\n"
          " 29.02.0000  Karkauspäivä\r\n"
          " 00.00.0000  Ei koskaan\r\n");
    Write("ALMIKO.HIS", longLine + " 28.02.2000  Historia\r\n");
    Write("ALMIKO.SYN", " 01.03.1950  Maaliskuu\r\n 1.3.0000  Väärin\r\n");
    // Weekday keys and day-of-month keys beside near misses of both. In the range below 1.1.2028
    // has weekday 6, so the 01.01.VVV5 line meets its date and its weekday on different days,
    // while 01.01.KK 1 meets both keys on the same one.
    Write("ALMIKO.MUI",
          " 00.00.VVV5  Perjantai\r\n"
          " 00.00.vvv6  lauantai pienin kirjaimin\r\n"
          " 00.00.VVV7  Ei viikonpäivä\r\n"
          " 00.00.VVW5  Ei viikkoavain\r\n"
          " 00.00.KK 1  Kuun ensimmäinen\r\n"
          " 00.00.KK01  Ei kuukausiavain\r\n"
          " 00.00.KK31  Kuun viimeinen\r\n"
          " 00.00.KK 0  Ei päivä\r\n"
          " 01.01.VVV5  Uusi vuosi ja joka perjantai\r\n"
          " 01.01.KK 1  Uusi vuosi ja joka kuun ensimmäinen\r\n"
          "VVV3KK 2 02.03.\r\n");
    Write("ALMIKO.SAN", "\xEF\xBB\xBF 00.00.KK29  UTF-8: päivä\n");
    // Runs to 13.3.2028 and so takes in the year end, the leap day and 1.3.
    ExpectTheWindowsViews(Days({2027, 12, 25, 6}, 80));
}

TEST_F(ComposeTodayViewsTest, TheLimitHoldsForEachDayOnItsOwn) {
    // Every Friday and 31.12. select 120 lines of 100 counted characters, the 1st of each month
    // another 120: the limit ends each day's view after 80 lines, separately.
    std::string weekly, dated;
    // A prefix of 13 characters, 86 letters and one for the line's end make the 100 counted. The
    // letter changes from line to line, so a view cut at the wrong line differs visibly.
    for (int i = 0; i < 120; ++i) {
        weekly += " 00.00.VVV5  " + std::string(86, static_cast<char>('a' + i % 26)) + "\r\n";
        dated += " 00.00.KK 1  " + std::string(86, static_cast<char>('A' + i % 26)) + "\r\n";
    }
    Write("ALMIKO.HIS", weekly);
    Write("ALMIKO.SYN", dated + " 31.12.0000  Sylvester\r\n");
    ExpectTheWindowsViews(Days({2027, 12, 30, 4}, 10));
}

TEST_F(ComposeTodayViewsTest, FilesInTheOrderAsked) {
    Write("ALMIKO.NIM", " 24.12.0000  Aatami, Eeva\r\n");
    Write("ALMIKO.SYN", " 24.12.1950  Matti\r\n");
    Write("ALMIKO.MUI", " 00.00.VVV4  Kuntosali\r\n");
    Write("ALMIKO.SAN", " 24.12.0000  Sana\r\n");
    const std::vector<CalendarDate> days = {{2026, 12, 24, 4}, {2026, 12, 25, 5}};
    // Positions in the table of day files. The expected text shows 3, 2 and 0 as the MUI, SYN and
    // NIM files; the SAN file has a line for the same day but is not asked for, so it must not
    // appear.
    const std::size_t order[] = {3, 2, 0};
    const std::vector<std::string> views =
        almanac::ComposeTodayViews(Folder().string(), days, order);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0],
              "\r\nMUISTA:\r\n Kuntosali\r\n"
              "\r\nSYNTYM\xC4P\xC4IV\xC4T:\r\n24.12.1950 Matti\r\n"
              "\r\nNIMIP\xC4IV\xC4\xC4NS\xC4 VIETT\xC4\xC4:\r\n24.12. Aatami, Eeva\r\n\r\n");
    // A day without entries is still a line break and not an empty string, so HoldsEntries has to
    // tell the two kinds apart.
    EXPECT_EQ(views[1], "\r\n");
    EXPECT_FALSE(almanac::HoldsEntries(views[1]));
    EXPECT_TRUE(almanac::HoldsEntries(views[0]));
}

}  // namespace

namespace {

// Lines placed by a rule: a signed offset after PAAS, or a date, > or < and a weekday's letters in
// either case. The 28.12. and 03.01. rules start close to the year end, where the weekday sought
// may lie in the other year. The VVV5 and 30.12. lines carry rule-like marks only in their text.
const char* const kRuleLines =
    " PAAS-02     Pitk\xE4perjantai\r\n"
    " paas+00     P\xE4\xE4si\xE4isp\xE4iv\xE4\r\n"
    " PAAS+39     Helatorstai\r\n"
    " 20.06>LA    Juhannusp\xE4iv\xE4\r\n"
    " 08.05>su    \xC4itienp\xE4iv\xE4\r\n"
    " 31.08<LA    Suomen luonnon p\xE4iv\xE4\r\n"
    " 28.12>SU    Vuoden vaihteen sunnuntai\r\n"
    " 03.01<TO    Ennen vuoden vaihdetta\r\n"
    " 00.00.VVV5  Perjantaisin PAAS >PE <PE\r\n"
    " 30.12.0000  Kiinte\xE4 ja >SU\r\n"
    " PAAS+70     Ei s\xE4\xE4nt\xF6\r\n";

TEST_F(ComposeTodayViewsTest, RuleLinesOnEachDayAsItsOwnView) {
    Write("ALMIKO.MUI", kRuleLines);
    // 397 days, from 1.1.2026 to 1.2.2027, so the rules near the year end are looked at from both
    // sides of it.
    ExpectTheWindowsViews(Days({2026, 1, 1, 4}, 366 + 31));
    ExpectTheWindowsViews(Days({2027, 3, 20, 6}, 10));
}

// The scan narrows its keys as days are full; the rule lines of the days still open, and their
// keys, are still found after it did.
TEST_F(ComposeTodayViewsTest, RuleLinesAfterOtherDaysAreFull) {
    std::string many;
    const std::vector<CalendarDate> days = Days({2026, 3, 25, 3}, 21);
    // The rounds are the outer loop, so the days' lines alternate and their totals grow together.
    // 3.4. gets no filler at all.
    for (int round = 0; round < 200; ++round) {
        for (const CalendarDate& day : days) {
            if (day.day == 3 && day.month == 4)
                continue;
            char line[64];
            std::snprintf(line, sizeof line, " %02d.%02d.0000  Rivi %d t\xE4ytteeksi\r\n", day.day,
                          day.month, round);
            many += line;
        }
    }
    // The rule lines stand behind all the filler, where the scan reaches them last. 03.04.0000 and
    // KK 3 both select the day that was spared.
    Write("ALMIKO.HIS", many + kRuleLines +
                            " 05.04<PE    Perjantai ennen\r\n 03.04.0000  Kiinte\xE4\r\n" +
                            " 00.00.KK 3  Kuun kolmas\r\n");
    Write("ALMIKO.MUI", kRuleLines);
    ExpectTheWindowsViews(days);
}

}  // namespace
