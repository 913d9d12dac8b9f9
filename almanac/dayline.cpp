/*
 * Writes the search keys in the shapes dayline.h reads: day 5 of month 3 gives "05.03.", and
 * monthly day 5 gives "KK 5".
 */
#include "almanac/dayline.h"

#include <cstdio>

namespace almanac::dayline {

std::string DateKey(int day, int month) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.", day, month);
    return text;
}

std::string WeeklyKey(int weekday) {
    return std::string(kWeeklyPrefix) + static_cast<char>('0' + weekday);
}

std::string MonthlyKey(int day) {
    char text[32];
    std::snprintf(text, sizeof text, "KK%2d", day);
    return text;
}

}  // namespace almanac::dayline
