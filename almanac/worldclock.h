// The world clock: ten cities at fixed whole-hour offsets from local (Finnish) time, without
// time-zone or daylight-saving rules.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "almanac/clock.h"

namespace almanac {

struct City {
    const char* name;
    std::int16_t offset;  // hours from local time
};

// In display order, west to east.
extern const std::array<City, 10> CityTable;

// Weekday abbreviations, Sunday first.
extern const std::array<const char*, 7> WeekdayAbbreviations;

// The time offset hours from now, "HH:MM wd" (for example "17:30 la"). The time and the weekday
// are read from the clock by two separate calls.
std::string FormatCityTime(const Clock& clock, int offset);

struct WorldClockTexts {
    std::string list;       // "\n%-16s\t: %s" per city, no trailing line feed
    std::string localTime;  // "Suomessa hetki sitten: %s"
};

// Both texts of the world-clock dialog.
WorldClockTexts FillClocks(const Clock& clock);

}  // namespace almanac
