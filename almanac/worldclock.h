// The world clock: the time and weekday in ten cities and in Finland, read from the system's
// time-zone database. A city whose zone cannot be read keeps its fixed whole-hour offset from
// Finnish time.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "almanac/clock.h"

namespace almanac {

struct City {
    const char* name;
    const char* zone;     // the time-zone database's name
    std::int16_t offset;  // hours from Finnish time, when the zone cannot be read
};

// In display order, west to east.
extern const std::array<City, 10> CityTable;

// Finnish time, the dialog's local-time line, whatever the machine's own zone.
extern const City Finland;

// Weekday abbreviations, Sunday first.
extern const std::array<const char*, 7> WeekdayAbbreviations;

// A zone's wall-clock time at one instant.
struct ZoneTime {
    int hour = 0;
    int minute = 0;
    int weekday = 0;  // 0 = Sunday
};

// Where the zones' rules come from; tests give one that cannot read some zones.
class TimeZones {
  public:
    virtual ~TimeZones() = default;
    // The zone's time at the instant; nothing when the zone cannot be read.
    virtual std::optional<ZoneTime> At(const char* zone,
                                       std::chrono::sys_seconds instant) const = 0;
};

// The system's database (/usr/share/zoneinfo, Debian's tzdata), read through the date library.
class SystemTimeZones final : public TimeZones {
  public:
    std::optional<ZoneTime> At(const char* zone, std::chrono::sys_seconds instant) const override;
};

// The city's time now, "HH:MM wd" (for example "17:30 la").
std::string FormatCityTime(const Clock& clock, const City& city,
                           const TimeZones& zones = SystemTimeZones());

struct WorldClockTexts {
    std::string list;       // "\n%-16s\t: %s" per city, no trailing line feed
    std::string localTime;  // "Suomessa hetki sitten: %s"
};

// Both texts of the world-clock dialog, all read at one instant.
WorldClockTexts FillClocks(const Clock& clock, const TimeZones& zones = SystemTimeZones());

}  // namespace almanac
