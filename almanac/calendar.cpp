#include "almanac/calendar.h"

namespace almanac {

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsDateOfSomeYear(int day, int month) {
    // A leap year has every date any year has.
    return day >= 1 && day <= DaysInMonth(2000, month);
}

CalendarDate NextDay(const CalendarDate& date) {
    CalendarDate next = date;
    next.weekday = (date.weekday + 1) % 7;
    if (++next.day > DaysInMonth(date.year, date.month)) {
        next.day = 1;
        if (++next.month > 12) {
            next.month = 1;
            ++next.year;
        }
    }
    return next;
}

}  // namespace almanac
