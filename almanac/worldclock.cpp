#include "almanac/worldclock.h"

#include <cstdio>

namespace almanac {

const std::array<City, 10> CityTable = {{
    {"Honolulu", -12},
    {"Los Angeles", -10},
    {"Washington", -7},
    {"Rio de Janeiro", -5},
    {"Lontoo", -2},
    {"Moskova", 1},
    {"Jakarta", 5},
    {"Tokio", 7},
    {"Canberra", 8},
    {"Wellington", 10},
}};

const std::array<const char*, 7> WeekdayAbbreviations = {"su", "ma", "ti", "ke", "to", "pe", "la"};

std::string FormatCityTime(const Clock& clock, int offset) {
    const TimeOfDay time = clock.Now();
    int weekday = clock.Today().weekday;
    int hour = time.hour + offset;
    if (hour >= 24) {
        hour -= 24;
        ++weekday;
    }
    if (hour < 0) {
        hour += 24;
        --weekday;
    }
    if (weekday < 0)
        weekday = 6;
    if (weekday > 6)
        weekday = 0;
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d %s", hour, time.minute,
                  WeekdayAbbreviations[weekday]);
    return text;
}

WorldClockTexts FillClocks(const Clock& clock) {
    WorldClockTexts texts;
    for (const City& city : CityTable) {
        char line[96];
        std::snprintf(line, sizeof line, "\n%-16s\t: %s", city.name,
                      FormatCityTime(clock, city.offset).c_str());
        texts.list += line;
    }
    texts.localTime = "Suomessa hetki sitten: " + FormatCityTime(clock, 0);
    return texts;
}

}  // namespace almanac
