// The columns of a day line and the shapes of the keys in them, counted in characters from 0:
//
//   0      lead character, never shown
//   1–6    the date dd.mm., or 00.00. for an entry of no date
//   7–10   the year (0000 for none), a weekly key VVVd (d 0–6, 0 = Sunday) or a monthly key as
//          "KK%2d" writes it (KK 5, KK31)
//   11–12  separator, two blanks
//   13…    the entry text
//
// A view selects a line by substring, wherever a key stands in it; these are the rules for
// reading the columns, and for the keys a view searches with.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace almanac::dayline {

inline constexpr std::size_t kDateColumn = 1;
inline constexpr std::size_t kDateWidth = 6;
inline constexpr std::size_t kYearColumn = 7;
inline constexpr std::size_t kYearWidth = 4;
inline constexpr std::size_t kSeparatorColumn = 11;
inline constexpr std::size_t kTextColumn = 13;

inline constexpr std::string_view kNoDate = "00.00.";
inline constexpr std::string_view kNoYear = "0000";
inline constexpr std::string_view kSeparator = "  ";
inline constexpr std::string_view kWeeklyPrefix = "VVV";
inline constexpr std::string_view kMonthlyPrefix = "KK";

// Characters in one line as the views take it: a longer line comes in pieces of this length.
inline constexpr std::size_t kLineLimit = 1023;

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

struct DayMonth {
    int day = 0;
    int month = 0;
};

// The day and month of a date key dd.mm. at the start of text (any two digits each).
constexpr std::optional<DayMonth> ReadDateKey(std::string_view text) {
    if (text.size() < kDateWidth || !IsDigit(text[0]) || !IsDigit(text[1]) || text[2] != '.' ||
        !IsDigit(text[3]) || !IsDigit(text[4]) || text[5] != '.')
        return std::nullopt;
    return DayMonth{(text[0] - '0') * 10 + (text[1] - '0'), (text[3] - '0') * 10 + (text[4] - '0')};
}

// The digit of a weekly key VVVd at the start of text (any digit; 0–6 name a weekday), or -1.
constexpr int ReadWeeklyKey(std::string_view text) {
    return text.size() >= 4 && text.starts_with(kWeeklyPrefix) && IsDigit(text[3]) ? text[3] - '0'
                                                                                   : -1;
}

// The day of a monthly key at the start of text as "KK%2d" writes it: a blank before a single
// digit, two digits otherwise (no leading zero). 0–99, or -1 for no such key.
constexpr int ReadMonthlyKey(std::string_view text) {
    if (text.size() < 4 || !text.starts_with(kMonthlyPrefix) || !IsDigit(text[3]))
        return -1;
    const char tens = text[2];
    if (tens == ' ')
        return text[3] - '0';
    return IsDigit(tens) && tens != '0' ? (tens - '0') * 10 + (text[3] - '0') : -1;
}

// Whether a year field holds what a view takes there: four digits (a year, or 0000), a weekly
// key with d 0–6, or a monthly key of day 1–31.
constexpr bool IsYearOrKey(std::string_view field) {
    if (field.size() != kYearWidth)
        return false;
    if (IsDigit(field[0]) && IsDigit(field[1]) && IsDigit(field[2]) && IsDigit(field[3]))
        return true;
    const int weekday = ReadWeeklyKey(field);
    if (weekday >= 0)
        return weekday <= 6;
    const int monthDay = ReadMonthlyKey(field);
    return monthDay >= 1 && monthDay <= 31;
}

// The keys as the views search with them. The numbers are written as they come, so that a day
// outside the calendar still gives a text no line is meant to hold.
std::string DateKey(int day, int month);  // "%02d.%02d."
std::string WeeklyKey(int weekday);       // "VVV" and the digit
std::string MonthlyKey(int day);          // "KK%2d"

}  // namespace almanac::dayline
