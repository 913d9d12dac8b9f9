// The texts made from today's date: the long date at the top of the window, the day keys the day
// files are searched with, and the clock text.
#pragma once

#include <array>
#include <string>

#include "almanac/clock.h"

namespace almanac {

// The texts FormatDate makes, by the numbers the kinds have always had.
enum class DateKind {
    LongDate = 0,     // "Keskiviikko 07.12.1994"
    NumericDate = 1,  // "07.12.1994"
    DateKey = 2,      // "07.12."
    CompactDate = 3,  // "19941207"
    WeeklyKey = 4,    // "VVV3"
    MonthlyKey = 5,   // "KK 7"
};

// Weekday names, Sunday first, as the system numbers the days.
extern const std::array<const char*, 7> WeekdayNames;

// Replaces buffer with today's text of the given kind. A number that names no kind leaves
// buffer as it was.
// The date is read from the clock on every call.
void FormatDate(const Clock& clock, std::string& buffer, DateKind kind);

// The clock text H:MM: the hour without a leading zero, the minute with one ("0:00" at midnight).
std::string ClockText(const TimeOfDay& time);

}  // namespace almanac
