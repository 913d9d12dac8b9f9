// Keys for days that move from year to year. They stand in columns 1–10 of a day line in place of
// the date and the year field:
//
//   PAAS+NN, PAAS-NN   NN (00–63) days after or before Gregorian Easter Sunday; 8–10 blank
//   dd.mm>WD           the first weekday WD on or after dd.mm.; 9–10 blank
//   dd.mm<WD           the last weekday WD on or before dd.mm. (31.08<LA: the last Saturday of
//                      August); 9–10 blank
//
// WD is one of SU MA TI KE TO PE LA, and dd.mm a date that every year has. Letters read in any
// case. None of these holds a date key dd.mm. (the dot after mm is > or <), a weekly key or a
// monthly key, so that a reader that knows only those keys selects a rule line on no day. This is
// the one place where the days of the rules are computed.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "almanac/clock.h"
#include "almanac/dayline.h"

namespace almanac::dayrule {

inline constexpr std::string_view kEasterPrefix = "PAAS";
inline constexpr int kMostEasterOffset = 63;
// Easter is computed for these years, the years every command takes.
inline constexpr int kFirstEasterYear = 1583;
inline constexpr int kLastEasterYear = 2999;
// The rule's weekday codes, indexed by the system's weekday number (0 = Sunday).
inline constexpr std::array<std::string_view, 7> kWeekdayCodes = {"SU", "MA", "TI", "KE",
                                                                  "TO", "PE", "LA"};

enum class RuleKind {
    Easter,             // offset days from Easter Sunday
    WeekdayOnOrAfter,   // dd.mm>WD
    WeekdayOnOrBefore,  // dd.mm<WD
};

struct DayRule {
    RuleKind kind = RuleKind::Easter;
    int offset = 0;  // Easter: −63 … 63
    int day = 0;     // weekday rules: the date
    int month = 0;
    int weekday = 0;  // weekday rules: 0 = Sunday … 6 = Saturday
};

// What is wrong with a key that begins as a rule does.
enum class RuleFault {
    NotARule,      // columns 1–10 do not begin as any rule
    EasterOffset,  // PAAS without a sign and two digits 00–63
    Weekday,       // no weekday code after > or <
    NoSuchDate,    // dd.mm is no date of any year
    LeapDay,       // 29.02 is not in every year
    Columns,       // something other than blanks after the rule in columns 1–10
};

// The rule in columns 1–10 of a line as read (Windows-1252): the whole key, followed by blanks
// (or the end of the line) up to column 10. None for every other line.
std::optional<DayRule> ReadDayRule(std::string_view line);

// For a line whose columns 1–10 do not hold a rule: whether they begin as one does (PAAS, or a
// day and month followed by > or <), and then what is wrong.
RuleFault DiagnoseRule(std::string_view line);

// Columns 1–10 of the rule as they are written: upper-case, blanks to column 10.
std::string RuleKey(const DayRule& rule);

// Gregorian Easter Sunday of year (kFirstEasterYear … kLastEasterYear).
dayline::DayMonth EasterSunday(int year);

// Days from 1 January 1970 to the date (negative before); any Gregorian date.
long DayNumber(int year, int month, int day);

// Whether the rule falls on day. The weekday is day's own, as the system gives it: the rule's
// dates are counted from it, never given a weekday of their own.
bool FallsOn(const DayRule& rule, const CalendarDate& day);

// The date of an Easter rule in year, which is always in the same year (Easter is 22.3.–25.4.).
// None outside the years Easter is computed for.
std::optional<dayline::DayMonth> EasterRuleDate(int offset, int year);

}  // namespace almanac::dayrule
