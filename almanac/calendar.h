// The Gregorian calendar for counting on from a day the system has given: the days that follow,
// with their weekdays counted on from the system's weekday, never computed afresh.
#pragma once

#include "almanac/clock.h"

namespace almanac {

bool IsLeapYear(int year);

// Days in the month of that year; 0 for a month outside 1–12.
int DaysInMonth(int year, int month);

// Whether day.month. is a date of some year (29.02. is, 31.04. is not).
bool IsDateOfSomeYear(int day, int month);

// The day after date, its weekday one on from date's.
CalendarDate NextDay(const CalendarDate& date);

}  // namespace almanac
