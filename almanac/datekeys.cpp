#include "almanac/datekeys.h"

#include <cstdio>

#include "almanac/dayline.h"

namespace almanac {

const std::array<const char*, 7> WeekdayNames = {
    "Sunnuntai", "Maanantai", "Tiistai", "Keskiviikko", "Torstai", "Perjantai", "Lauantai",
};

void FormatDate(const Clock& clock, std::string& buffer, DateKind kind) {
    const CalendarDate date = clock.Today();
    // Room for every kind even with out-of-range numbers from a clock: a few ints and a name.
    char text[96];
    int written = -1;
    switch (kind) {
        case DateKind::LongDate: {
            // A weekday outside the table cannot come from the system; print no name rather
            // than read past the table.
            const bool known = date.weekday >= 0 && date.weekday < 7;
            written = std::snprintf(text, sizeof text, "%s %02d.%02d.%4d",
                                    known ? WeekdayNames[date.weekday] : "", date.day, date.month,
                                    date.year);
            break;
        }
        case DateKind::NumericDate:
            written =
                std::snprintf(text, sizeof text, "%02d.%02d.%4d", date.day, date.month, date.year);
            break;
        case DateKind::DateKey:
            buffer = dayline::DateKey(date.day, date.month);
            return;
        case DateKind::CompactDate:
            written =
                std::snprintf(text, sizeof text, "%04d%02d%02d", date.year, date.month, date.day);
            break;
        case DateKind::WeeklyKey:
            buffer = dayline::WeeklyKey(date.weekday);
            return;
        case DateKind::MonthlyKey:
            buffer = dayline::MonthlyKey(date.day);
            return;
        default:
            return;
    }
    if (written >= 0)
        buffer.assign(text);
}

std::string ClockText(const TimeOfDay& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%1d:%02d", time.hour, time.minute);
    return text;
}

}  // namespace almanac
