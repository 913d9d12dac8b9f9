// The fixed columns of a day-file line read as an entry: on which days it is meant to show.
#pragma once

#include <string_view>

#include "almanac/dayline.h"

namespace almanac {

struct DayEntry {
    bool dated = false;  // columns 1–6 hold dd.mm. with a day and month some year has
    int day = 0;
    int month = 0;
    int weekday = -1;       // columns 7–10 hold VVVd, d 0–6 (0 = Sunday)
    int monthDay = 0;       // columns 7–10 hold KK%2d, 1–31
    int year = 0;           // columns 7–10 hold four digits other than 0000
    std::string_view text;  // from column 13 on
};

using dayline::IsYearOrKey;

// Reads the columns of one line as read (Windows-1252). 00.00. and dates no calendar has leave
// dated false; anything else in columns 7–10 is neither key nor year.
DayEntry ReadDayEntry(std::string_view line);

}  // namespace almanac
