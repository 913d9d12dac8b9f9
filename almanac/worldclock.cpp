#include "almanac/worldclock.h"

#include <date/tz.h>

#include <cstdio>
#include <exception>

namespace almanac {

const std::array<City, 10> CityTable = {{
    {"Honolulu", "Pacific/Honolulu", -12},
    {"Los Angeles", "America/Los_Angeles", -10},
    {"Washington", "America/New_York", -7},
    {"Rio de Janeiro", "America/Sao_Paulo", -5},
    {"Lontoo", "Europe/London", -2},
    {"Moskova", "Europe/Moscow", 1},
    {"Jakarta", "Asia/Jakarta", 5},
    {"Tokio", "Asia/Tokyo", 7},
    {"Canberra", "Australia/Sydney", 8},
    {"Wellington", "Pacific/Auckland", 10},
}};

const City Finland = {"Suomessa", "Europe/Helsinki", 0};

const std::array<const char*, 7> WeekdayAbbreviations = {"su", "ma", "ti", "ke", "to", "pe", "la"};

std::optional<ZoneTime> SystemTimeZones::At(const char* zone,
                                            std::chrono::sys_seconds instant) const {
    // The library throws when the database is missing, the zone is unknown or its file cannot
    // be read; each of those is a zone that cannot be read.
    try {
        const date::local_seconds local = date::locate_zone(zone)->to_local(instant);
        const date::local_days day = date::floor<date::days>(local);
        const date::hh_mm_ss<std::chrono::seconds> time{local - day};
        return ZoneTime{static_cast<int>(time.hours().count()),
                        static_cast<int>(time.minutes().count()),
                        static_cast<int>(date::weekday{day}.c_encoding())};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

// Finnish time at the instant; where Helsinki's zone cannot be read, the machine's own time is
// taken as Finnish, as the clock always did.
ZoneTime FinnishTime(const Clock& clock, std::chrono::sys_seconds instant, const TimeZones& zones) {
    if (const std::optional<ZoneTime> finnish = zones.At(Finland.zone, instant))
        return *finnish;
    const TimeOfDay time = clock.Now();
    return ZoneTime{time.hour, time.minute, clock.Today().weekday};
}

// The fixed offset from Finnish time, wrapping the hour and the weekday.
ZoneTime Shifted(ZoneTime time, int offset) {
    time.hour += offset;
    if (time.hour >= 24) {
        time.hour -= 24;
        ++time.weekday;
    }
    if (time.hour < 0) {
        time.hour += 24;
        --time.weekday;
    }
    if (time.weekday < 0)
        time.weekday = 6;
    if (time.weekday > 6)
        time.weekday = 0;
    return time;
}

ZoneTime CityTime(const City& city, std::chrono::sys_seconds instant, const ZoneTime& finnish,
                  const TimeZones& zones) {
    if (const std::optional<ZoneTime> time = zones.At(city.zone, instant))
        return *time;
    return Shifted(finnish, city.offset);
}

std::string TimeText(const ZoneTime& time) {
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d %s", time.hour, time.minute,
                  WeekdayAbbreviations[static_cast<std::size_t>(time.weekday)]);
    return text;
}

}  // namespace

std::string FormatCityTime(const Clock& clock, const City& city, const TimeZones& zones) {
    const std::chrono::sys_seconds instant = clock.Instant();
    return TimeText(CityTime(city, instant, FinnishTime(clock, instant, zones), zones));
}

WorldClockTexts FillClocks(const Clock& clock, const TimeZones& zones) {
    const std::chrono::sys_seconds instant = clock.Instant();
    const ZoneTime finnish = FinnishTime(clock, instant, zones);
    WorldClockTexts texts;
    for (const City& city : CityTable) {
        char line[96];
        std::snprintf(line, sizeof line, "\n%-16s\t: %s", city.name,
                      TimeText(CityTime(city, instant, finnish, zones)).c_str());
        texts.list += line;
    }
    texts.localTime = "Suomessa hetki sitten: " + TimeText(finnish);
    return texts;
}

}  // namespace almanac
