#include "almanac/dayentry.h"

#include "almanac/calendar.h"

namespace almanac {

DayEntry ReadDayEntry(std::string_view line) {
    using namespace dayline;
    DayEntry entry;
    if (line.size() >= kDateColumn + kDateWidth) {
        if (const auto date = ReadDateKey(line.substr(kDateColumn, kDateWidth))) {
            entry.day = date->day;
            entry.month = date->month;
            entry.dated = IsDateOfSomeYear(entry.day, entry.month);
        }
    }
    if (line.size() >= kYearColumn + kYearWidth) {
        const std::string_view field = line.substr(kYearColumn, kYearWidth);
        if (IsYearOrKey(field)) {
            if (const int weekday = ReadWeeklyKey(field); weekday >= 0)
                entry.weekday = weekday;
            else if (const int monthDay = ReadMonthlyKey(field); monthDay >= 0)
                entry.monthDay = monthDay;
            else
                entry.year = (field[0] - '0') * 1000 + (field[1] - '0') * 100 +
                             (field[2] - '0') * 10 + (field[3] - '0');
        }
    }
    if (line.size() > kTextColumn)
        entry.text = line.substr(kTextColumn);
    return entry;
}

}  // namespace almanac
