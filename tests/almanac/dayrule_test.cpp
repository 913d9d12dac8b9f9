/*
 * Checks day rules, the line keys that name a moving day: PAAS with a signed count of days from
 * Easter Sunday, or a date with > or < and a weekday. Rule lines go through ReadDayRule, and
 * FallsOn is then asked about one day after another, each day's weekday coming from std::chrono.
 * The found days are compared as text with fixed tables or with days the library counts out. The
 * rest covers keys that must be refused, with the fault named, and keeps rule keys apart from the
 * date, weekly and monthly keys.
 */
#include "almanac/dayrule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "almanac/calendar.h"
#include "almanac/dayline.h"
#include "charset/charset.h"

namespace {

namespace chr = std::chrono;
using almanac::CalendarDate;
using namespace almanac::dayrule;

// A date with its weekday from the standard library's calendar, which this test trusts in place
// of the system's.
CalendarDate DateOf(chr::sys_days at) {
    // chrono's month and day convert explicitly to unsigned only, hence the double casts.
    // c_encoding counts from Sunday as 0 to Saturday as 6, the numbering the weekday loops below
    // use too.
    const chr::year_month_day date(at);
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())),
            static_cast<int>(chr::weekday(at).c_encoding())};
}

// The date must exist: chrono turns a day past the month's end into a day of the next month
// without an error.
chr::sys_days Days(int year, int month, int day) {
    return chr::sys_days(chr::year_month_day(chr::year(year), chr::month(month), chr::day(day)));
}

// Day and month carry no leading zero, so expected days are written 5.4.2026, not 05.04.2026.
std::string Text(const CalendarDate& d) {
    return std::to_string(d.day) + "." + std::to_string(d.month) + "." + std::to_string(d.year);
}

// The days of [first, last] on which the line's rule falls.
std::vector<std::string> DaysOf(std::string_view line, int firstYear, int lastYear) {
    const auto rule = ReadDayRule(line);
    // A fatal ASSERT cannot be used in a function that returns a value. The failure is recorded
    // here, and the empty list returned below keeps the missing rule from being dereferenced.
    EXPECT_TRUE(rule.has_value()) << line;
    std::vector<std::string> found;
    if (!rule)
        return found;
    // The span is whole calendar years, not rule years: a day that a neighbouring year's rule
    // throws over the turn of the year is found as well.
    for (chr::sys_days at = Days(firstYear, 1, 1); at <= Days(lastYear, 12, 31); at += chr::days(1))
        if (FallsOn(*rule, DateOf(at)))
            found.push_back(Text(DateOf(at)));
    return found;
}

TEST(DayRule, EasterOfTheCheckedYears) {
    const struct {
        // The day stands before the month here: {2024, 31, 3} is 31 March 2024. 2285 and 2038 hold
        // the earliest and latest possible Easter, 22.3. and 25.4.
        int year, day, month;
    } cases[] = {{2024, 31, 3}, {2025, 20, 4}, {2026, 5, 4},  {2027, 28, 3},
                 {2038, 25, 4}, {2285, 22, 3}, {1583, 10, 4}, {2999, 24, 3}};
    for (const auto& c : cases) {
        const auto easter = EasterSunday(c.year);
        EXPECT_EQ(std::to_string(easter.day) + "." + std::to_string(easter.month),
                  std::to_string(c.day) + "." + std::to_string(c.month))
            << c.year;
    }
}

TEST(DayRule, EasterIsASundayBetween22MarchAnd25April) {
    for (int year = kFirstEasterYear; year <= kLastEasterYear; ++year) {
        const auto easter = EasterSunday(year);
        const chr::sys_days at = Days(year, easter.month, easter.day);
        EXPECT_EQ(chr::weekday(at), chr::Sunday) << year;
        EXPECT_GE(at, Days(year, 3, 22)) << year;
        EXPECT_LE(at, Days(year, 4, 25)) << year;
    }
}

// The rules of the Finnish year, checked by their days in the years the check list names.
TEST(DayRule, FinnishYearChecks) {
    const struct {
        const char* line;
        int year;
        const char* day;
    } cases[] = {
        {" 20.06>LA    Juhannusp\xE4iv\xE4", 2026, "20.6.2026"},
        {" 20.06>LA    Juhannusp\xE4iv\xE4", 2027, "26.6.2027"},
        {" 19.06>PE    Juhannusaatto", 2027, "25.6.2027"},
        {" 31.10>LA    Pyh\xE4inp\xE4iv\xE4", 2026, "31.10.2026"},
        {" 31.10>LA    Pyh\xE4inp\xE4iv\xE4", 2027, "6.11.2027"},
        {" 08.05>SU    \xC4itienp\xE4iv\xE4", 2027, "9.5.2027"},
        {" 08.11>SU    Is\xE4np\xE4iv\xE4", 2027, "14.11.2027"},
        {" 31.08<LA    Suomen luonnon p\xE4iv\xE4", 2027, "28.8.2027"},
        {" 25.08>la    Suomen luonnon p\xE4iv\xE4", 2027, "28.8.2027"},
        {" PAAS-02     Pitk\xE4perjantai", 2026, "3.4.2026"},
        {" PAAS+00     P\xE4\xE4si\xE4isp\xE4iv\xE4", 2038, "25.4.2038"},
        {" PAAS-00     P\xE4\xE4si\xE4isp\xE4iv\xE4", 2285, "22.3.2285"},
        {" PAAS+01     2. p\xE4\xE4si\xE4isp\xE4iv\xE4", 2024, "1.4.2024"},
        {" paas+39     Helatorstai", 2025, "29.5.2025"},
        {" PAAS+49     Helluntai", 2026, "24.5.2026"},
        {" PAAS-49     Laskiaissunnuntai", 2026, "15.2.2026"},
        {" PAAS-46     Tuhkakeskiviikko", 2026, "18.2.2026"},
        {" PAAS+63", 2038, "27.6.2038"},
        {" PAAS-63     earliest", 2285, "18.1.2285"},
    };
    // The whole list is compared, so a second day in the same year fails as surely as none. For
    // 31.08<LA in 2027, the 31st is a Tuesday and the Saturday before it is 28.8.; 25.08>la
    // reaches the same day from Wednesday the 25th.
    for (const auto& c : cases)
        EXPECT_EQ(DaysOf(c.line, c.year, c.year), std::vector<std::string>{c.day}) << c.line;
}

// Every weekday rule of every date and weekday against the standard library's calendar, over
// years that cover each weekday of each date and the turns of the years.
TEST(DayRule, WeekdayRulesAgreeWithTheCalendarLibrary) {
    for (int month = 1; month <= 12; ++month) {
        // 2001 is no leap year, so 29.2. is left out; as a weekday rule it is refused with
        // RuleFault::LeapDay.
        for (int day = 1; day <= almanac::DaysInMonth(2001, month); ++day) {
            for (int weekday = 0; weekday < 7; ++weekday) {
                for (const char mark : {'>', '<'}) {
                    DayRule rule;
                    rule.kind =
                        mark == '>' ? RuleKind::WeekdayOnOrAfter : RuleKind::WeekdayOnOrBefore;
                    rule.day = day;
                    rule.month = month;
                    rule.weekday = weekday;
                    const std::string line = " " + RuleKey(rule) + "  text";
                    // Stops the test before the next line dereferences an empty result. Together
                    // the two lines check that a key written by RuleKey reads back as the same
                    // rule.
                    ASSERT_EQ(ReadDayRule(line).has_value(), true) << line;
                    EXPECT_EQ(RuleKey(*ReadDayRule(line)), RuleKey(rule));
                    // Each year from 2020 to 2027 once, as the library counts it.
                    std::vector<std::string> expected;
                    for (int year = 2020; year <= 2027; ++year) {
                        // Counted a day at a time from the rule's own date, which itself counts
                        // when it is already the wanted weekday; at most six steps are taken.
                        chr::sys_days at = Days(year, month, day);
                        const chr::weekday wanted(static_cast<unsigned>(weekday));
                        while (chr::weekday(at) != wanted) at += chr::days(mark == '>' ? 1 : -1);
                        expected.push_back(Text(DateOf(at)));
                    }
                    std::vector<std::string> found;
                    // A rule moves its date by six days at most, so the days for 2020 to 2027 lie
                    // between 26.12.2019 and 6.1.2028, inside this span.
                    for (chr::sys_days at = Days(2019, 12, 25); at <= Days(2028, 1, 7);
                         at += chr::days(1)) {
                        const CalendarDate date = DateOf(at);
                        if (!FallsOn(rule, date))
                            continue;
                        // The rules of 2019 and 2028 that fall inside the span are not counted.
                        const chr::sys_days of = Days(date.year, month, day);
                        // A > rule never falls before its date nor a < rule after it, so a day on
                        // the wrong side belongs to the neighbouring year's rule. For 28.12>SU,
                        // 3.1.2027 lies before 28.12.2027 and counts for 2026; for 03.01<TO,
                        // 31.12.2026 lies after 3.1.2026 and counts for 2027.
                        const bool sameYear = mark == '>' ? at >= of : at <= of;
                        const int year = sameYear ? date.year : date.year + (mark == '>' ? -1 : 1);
                        if (year >= 2020 && year <= 2027)
                            found.push_back(Text(date));
                    }
                    EXPECT_EQ(found, expected) << line;
                }
            }
        }
    }
}

// The years asked for are calendar years, so the number of days found may differ from the number
// of years. 28.12>SU gives one day in two years, as its neighbours fall on 28.12.2025 and
// 2.1.2028; 03.01<TO gives three.
TEST(DayRule, RuleAcrossTheTurnOfTheYear) {
    // 2027-01-01 is a Friday: the first Sunday from 28.12.2026 is 3.1.2027.
    EXPECT_EQ(DaysOf(" 28.12>SU    x", 2026, 2027), (std::vector<std::string>{"3.1.2027"}));
    // The last Thursday up to 3.1.: 1.1.2026 for 2026, 31.12.2026 for 2027, 30.12.2027 for 2028.
    EXPECT_EQ(DaysOf(" 03.01<TO    x", 2026, 2027),
              (std::vector<std::string>{"1.1.2026", "31.12.2026", "30.12.2027"}));
}

TEST(DayRule, KeysThatAreNoRules) {
    const struct {
        const char* line;
        RuleFault fault;
    } cases[] = {
        {" PAAS+70     x", RuleFault::EasterOffset}, {" PAAS+64     x", RuleFault::EasterOffset},
        {" PAAS 02     x", RuleFault::EasterOffset}, {" PAAS+2      x", RuleFault::EasterOffset},
        {" PAAS", RuleFault::EasterOffset},          {" PAAS+02x    x", RuleFault::Columns},
        {" PAAS+02  x  x", RuleFault::Columns},      {" 08.05>XX    x", RuleFault::Weekday},
        {" 08.05>S     x", RuleFault::Weekday},      {" 29.02>SU    x", RuleFault::LeapDay},
        {" 31.04>SU    x", RuleFault::NoSuchDate},   {" 00.05>SU    x", RuleFault::NoSuchDate},
        {" 08.13<SU    x", RuleFault::NoSuchDate},   {" 08.05>SUN   x", RuleFault::Columns},
        {" 08.05.0000  x", RuleFault::NotARule},     {" 00.00.VVV1  x", RuleFault::NotARule},
        {" 8.05>SU     x", RuleFault::NotARule},     {"PAAS+02      x", RuleFault::NotARule},
    };
    // ReadDayRule only refuses; DiagnoseRule tells why. A line without the leading space or with a
    // one-digit day is NotARule, while a key that starts like a rule gets the fault of the part
    // that fails.
    for (const auto& c : cases) {
        EXPECT_FALSE(ReadDayRule(c.line).has_value()) << c.line;
        EXPECT_EQ(DiagnoseRule(c.line), c.fault) << c.line;
    }
    // The edges that must still be read: the largest offset, a line that ends right after its key,
    // weekdays in small or mixed letters, and the last day of February in a common year.
    for (const char* good : {" PAAS+63", " PAAS-00     x", " 08.05>SU", " 31.12<la    x",
                             " 28.02>Pe  x", " 01.01>MA    x"}) {
        EXPECT_TRUE(ReadDayRule(good).has_value()) << good;
    }
}

// A reader that knows only the date, weekly and monthly keys selects a rule line on no day: no
// key of any day of a leap year stands in the upper-cased key columns of any rule.
TEST(DayRule, NoDayKeyInAnyRule) {
    std::vector<std::string> rules;
    for (int offset = -kMostEasterOffset; offset <= kMostEasterOffset; ++offset) {
        DayRule rule;
        rule.offset = offset;
        rules.push_back(" " + RuleKey(rule) + "  ");
    }
    // Offset 0 has two spellings that both read as Easter Sunday, but the loop above meets it once
    // and so yields only one of them.
    rules.push_back(" PAAS-00       ");
    for (int month = 1; month <= 12; ++month)
        for (int day = 1; day <= almanac::DaysInMonth(2001, month); ++day)
            for (int weekday = 0; weekday < 7; ++weekday)
                for (const RuleKind kind :
                     {RuleKind::WeekdayOnOrAfter, RuleKind::WeekdayOnOrBefore}) {
                    DayRule rule{kind, 0, day, month, weekday};
                    rules.push_back(" " + RuleKey(rule) + "  ");
                }
    std::vector<std::string> keys;
    // 2028 is a leap year, so the key of 29.2. is among those looked for.
    for (chr::sys_days at = Days(2028, 1, 1); at <= Days(2028, 12, 31); at += chr::days(1)) {
        const CalendarDate date = DateOf(at);
        keys.push_back(almanac::dayline::DateKey(date.day, date.month));
    }
    for (int weekday = 0; weekday < 7; ++weekday)
        keys.push_back(almanac::dayline::WeeklyKey(weekday));
    for (int day = 1; day <= 31; ++day) keys.push_back(almanac::dayline::MonthlyKey(day));
    for (const std::string& rule : rules) {
        // Without this, a string that is no rule would pass the search below and prove nothing.
        ASSERT_TRUE(ReadDayRule(rule).has_value()) << rule;
        // The key is looked for anywhere in the string, not just at its own column. The rules
        // carry no text after the key, since a text could itself hold a day key.
        const std::string upper = charset::Upper1252Copy(rule);
        for (const std::string& key : keys)
            EXPECT_EQ(upper.find(key), std::string::npos) << rule << " holds " << key;
    }
}

}  // namespace
