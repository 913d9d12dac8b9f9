/*
 * Reads rules for movable days from a line's key columns, writes them back as keys and tells
 * whether a rule falls on a given date. ReadDayRule and DiagnoseRule both rest on Read, so the
 * rule and the reported fault come from the same checks. FallsOn works on the day numbers of
 * DayNumber, with EasterSunday giving the starting point of an Easter rule, so the ends of months
 * and years need no arithmetic of their own.
 */
#include "almanac/dayrule.h"

#include <chrono>
#include <cstdio>

#include "almanac/calendar.h"
#include "charset/charset.h"

namespace almanac::dayrule {
namespace {

using dayline::IsDigit;
using dayline::kDateColumn;

constexpr std::size_t kKeyWidth = 10;  // columns 1–10
constexpr std::size_t kEasterWidth = 7;
constexpr std::size_t kWeekdayRuleWidth = 8;

// Columns 1–10 upper-cased, padded with blanks where the line ends early.
std::string KeyColumns(std::string_view line) {
    // The key has ten characters however short the line is, so the fixed indexes used on it below
    // stay in range.
    std::string key(kKeyWidth, ' ');
    for (std::size_t i = 0; i < kKeyWidth && kDateColumn + i < line.size(); ++i)
        key[i] = charset::Upper1252(line[kDateColumn + i]);
    return key;
}

bool BlanksFrom(std::string_view key, std::size_t from) {
    return key.find_first_not_of(' ', from) == std::string_view::npos;
}

int WeekdayOf(std::string_view code) {
    // The position in kWeekdayCodes is the weekday number. The key is upper-cased already, so a
    // plain comparison is enough.
    for (std::size_t i = 0; i < kWeekdayCodes.size(); ++i)
        if (kWeekdayCodes[i] == code)
            return static_cast<int>(i);
    return -1;
}

bool BeginsAsEaster(std::string_view key) {
    return key.starts_with(kEasterPrefix);
}

// dd.mm followed by > or <.
bool BeginsAsWeekdayRule(std::string_view key) {
    return IsDigit(key[0]) && IsDigit(key[1]) && key[2] == '.' && IsDigit(key[3]) &&
           IsDigit(key[4]) && (key[5] == '>' || key[5] == '<');
}

// The rule and its fault; a rule only when the fault is NotARule … none at all.
struct Reading {
    std::optional<DayRule> rule;
    // NotARule has two meanings: beside a rule it says that nothing is wrong, without one that the
    // line does not begin as a rule.
    RuleFault fault = RuleFault::NotARule;
};

Reading Read(std::string_view line) {
    const std::string key = KeyColumns(line);
    if (BeginsAsEaster(key)) {
        // Once the prefix matches, the line counts as an Easter rule, and whatever fails from here
        // on is a fault in it. "PAAS-02" gives size 2 and offset -2.
        const char sign = key[4];
        if ((sign != '+' && sign != '-') || !IsDigit(key[5]) || !IsDigit(key[6]))
            return {std::nullopt, RuleFault::EasterOffset};
        const int size = (key[5] - '0') * 10 + (key[6] - '0');
        if (size > kMostEasterOffset)
            return {std::nullopt, RuleFault::EasterOffset};
        if (!BlanksFrom(key, kEasterWidth))
            return {std::nullopt, RuleFault::Columns};
        DayRule rule;
        rule.kind = RuleKind::Easter;
        rule.offset = sign == '+' ? size : -size;
        return {rule, RuleFault::NotARule};
    }
    if (BeginsAsWeekdayRule(key)) {
        DayRule rule;
        rule.kind = key[5] == '>' ? RuleKind::WeekdayOnOrAfter : RuleKind::WeekdayOnOrBefore;
        rule.day = (key[0] - '0') * 10 + (key[1] - '0');
        rule.month = (key[3] - '0') * 10 + (key[4] - '0');
        rule.weekday = WeekdayOf(std::string_view(key).substr(6, 2));
        // The order of the checks decides which fault a line with several is given: the date
        // first, then the weekday code, then the columns after it.
        if (!IsDateOfSomeYear(rule.day, rule.month))
            return {std::nullopt, RuleFault::NoSuchDate};
        // Some years have 29.02., so the check above lets it through, but FallsOn needs a date
        // that it can place in whichever year it tries.
        if (rule.day == 29 && rule.month == 2)
            return {std::nullopt, RuleFault::LeapDay};
        if (rule.weekday < 0)
            return {std::nullopt, RuleFault::Weekday};
        if (!BlanksFrom(key, kWeekdayRuleWidth))
            return {std::nullopt, RuleFault::Columns};
        return {rule, RuleFault::NotARule};
    }
    return {};
}

}  // namespace

std::optional<DayRule> ReadDayRule(std::string_view line) {
    // The cheap test first: most lines have a date key in columns 1–6.
    if (line.size() < kDateColumn + 6)
        return std::nullopt;
    // This test may turn away only what Read would refuse too. A small p has to pass, because
    // KeyColumns upper-cases it later.
    const char first = line[kDateColumn];
    if (first != 'P' && first != 'p' && !IsDigit(first))
        return std::nullopt;
    if (IsDigit(first) && line[kDateColumn + 5] != '>' && line[kDateColumn + 5] != '<')
        return std::nullopt;
    return Read(line).rule;
}

RuleFault DiagnoseRule(std::string_view line) {
    // A line that breaks off after the Easter prefix is still reported as a faulty offset; other
    // lines this short are no rule.
    if (line.size() < kDateColumn + 6)
        return KeyColumns(line).starts_with(kEasterPrefix) ? RuleFault::EasterOffset
                                                           : RuleFault::NotARule;
    return Read(line).fault;
}

std::string RuleKey(const DayRule& rule) {
    char text[32];
    if (rule.kind == RuleKind::Easter) {
        // The sign is written apart from the size, so that -2 becomes "PAAS-02" and 0 becomes
        // "PAAS+00".
        std::snprintf(text, sizeof text, "PAAS%c%02d", rule.offset < 0 ? '-' : '+',
                      rule.offset < 0 ? -rule.offset : rule.offset);
    } else {
        std::snprintf(
            text, sizeof text, "%02d.%02d%c%s", rule.day, rule.month,
            rule.kind == RuleKind::WeekdayOnOrAfter ? '>' : '<',
            std::string(kWeekdayCodes[static_cast<std::size_t>(rule.weekday % 7)]).c_str());
    }
    std::string key = text;
    // Blanks fill the key to the width KeyColumns reads, so it can stand in columns 1–10 as it is.
    key.resize(kKeyWidth, ' ');
    return key;
}

dayline::DayMonth EasterSunday(int year) {
    // The Gregorian computus in the form of Meeus, Jones and Butcher.
    const int a = year % 19;
    const int b = year / 100, c = year % 100;
    const int d = b / 4, e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    // h is the number of days from 21 March to the Easter full moon, and l below leads on to the
    // Sunday after it. For 2024, a is 10, h is 4, l is 5 and m is 0; the sum 4 + 5 + 114 = 123
    // gives month 3 and day 30 + 1, which is 31 March.
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return {day, month};
}

long DayNumber(int year, int month, int day) {
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(year),
                              std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    // Counted from 1 January 1970 as day 0, with earlier dates negative, so the difference of two
    // results is the distance in days.
    return static_cast<long>(sys_days(date).time_since_epoch().count());
}

std::optional<dayline::DayMonth> EasterRuleDate(int offset, int year) {
    if (year < kFirstEasterYear || year > kLastEasterYear)
        return std::nullopt;
    const dayline::DayMonth easter = EasterSunday(year);
    using namespace std::chrono;
    // Adding days to a sys_days carries over the ends of months: offset 39 in 2024 leads from 31
    // March to 9 May.
    const sys_days at =
        sys_days(year_month_day{std::chrono::year(year),
                                std::chrono::month(static_cast<unsigned>(easter.month)),
                                std::chrono::day(static_cast<unsigned>(easter.day))}) +
        days(offset);
    const year_month_day date(at);
    return dayline::DayMonth{static_cast<int>(static_cast<unsigned>(date.day())),
                             static_cast<int>(static_cast<unsigned>(date.month()))};
}

bool FallsOn(const DayRule& rule, const CalendarDate& day) {
    // DayNumber is given only a day that exists, and DaysInMonth is asked only once the month is
    // known to be 1–12.
    if (day.month < 1 || day.month > 12 || day.day < 1 ||
        day.day > DaysInMonth(day.year, day.month))
        return false;
    const long number = DayNumber(day.year, day.month, day.day);
    switch (rule.kind) {
        case RuleKind::Easter: {
            if (day.year < kFirstEasterYear || day.year > kLastEasterYear)
                return false;
            const dayline::DayMonth easter = EasterSunday(day.year);
            return number - DayNumber(day.year, easter.month, easter.day) == rule.offset;
        }
        case RuleKind::WeekdayOnOrAfter:
        case RuleKind::WeekdayOnOrBefore: {
            // The weekday is taken from the date as the caller filled it in, not worked out here.
            // Once it matches, the span of 0 to 6 days below holds exactly one such day for each
            // year's date.
            if (day.weekday != rule.weekday)
                return false;
            // A rule near the turn of the year can fall in the year before or after its date's.
            const bool after = rule.kind == RuleKind::WeekdayOnOrAfter;
            // For a rule on or after 28.12., the day 2 January 2025 lies before that date in 2025
            // but 5 days after it in 2024, so it matches through the year before.
            for (const int year : {day.year, after ? day.year - 1 : day.year + 1}) {
                const long from = DayNumber(year, rule.month, rule.day);
                const long distance = after ? number - from : from - number;
                if (distance >= 0 && distance <= 6)
                    return true;
            }
            return false;
        }
    }
    return false;
}

}  // namespace almanac::dayrule
