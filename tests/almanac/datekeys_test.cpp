#include "almanac/datekeys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

using almanac::CalendarDate;
using almanac::FixedClock;
using almanac::TimeOfDay;

struct DateCase {
    CalendarDate date;
    almanac::DateKind kind;
    const char* expected;
};

// The system clock against the C library's own local time, in a zone half an hour off any
// whole-hour zone, so that UTC or a field taken from the wrong place shows. The clock is read
// again when the second changed while it was being read.
TEST(SystemClock, GivesTheLocalDateAndTime) {
    const char* saved = std::getenv("TZ");
    const std::optional<std::string> before =
        saved ? std::optional<std::string>(saved) : std::nullopt;
    setenv("TZ", "ALM-5:30", 1);
    tzset();
    const almanac::SystemClock clock;
    CalendarDate date;
    TimeOfDay time;
    std::tm expected{};
    for (;;) {
        const std::time_t first = std::time(nullptr);
        date = clock.Today();
        time = clock.Now();
        const std::time_t last = std::time(nullptr);
        if (first == last) {
            localtime_r(&first, &expected);
            break;
        }
    }
    if (before)
        setenv("TZ", before->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(date.year, expected.tm_year + 1900);
    EXPECT_EQ(date.month, expected.tm_mon + 1);
    EXPECT_EQ(date.day, expected.tm_mday);
    EXPECT_EQ(date.weekday, expected.tm_wday);
    EXPECT_EQ(time.hour, expected.tm_hour);
    EXPECT_EQ(time.minute, expected.tm_min);
    EXPECT_EQ(time.second, expected.tm_sec);
}

TEST(FormatDate, EveryKindOnKnownDays) {
    const DateCase cases[] = {
        {{1994, 12, 7, 3}, almanac::DateKind::LongDate, "Keskiviikko 07.12.1994"},
        {{1994, 12, 7, 3}, almanac::DateKind::NumericDate, "07.12.1994"},
        {{1994, 12, 7, 3}, almanac::DateKind::DateKey, "07.12."},
        {{1994, 12, 7, 3}, almanac::DateKind::CompactDate, "19941207"},
        {{1994, 12, 7, 3}, almanac::DateKind::WeeklyKey, "VVV3"},
        {{1994, 12, 7, 3}, almanac::DateKind::MonthlyKey, "KK 7"},
        // Sunday is day 0 of the week.
        {{1994, 12, 11, 0}, almanac::DateKind::LongDate, "Sunnuntai 11.12.1994"},
        {{1994, 12, 11, 0}, almanac::DateKind::WeeklyKey, "VVV0"},
        {{1995, 3, 4, 6}, almanac::DateKind::LongDate, "Lauantai 04.03.1995"},
        {{1995, 3, 4, 6}, almanac::DateKind::WeeklyKey, "VVV6"},
        // From the 10th on the monthly key has no blank.
        {{1994, 12, 10, 6}, almanac::DateKind::MonthlyKey, "KK10"},
        {{1994, 12, 31, 6}, almanac::DateKind::MonthlyKey, "KK31"},
        {{1994, 3, 5, 6}, almanac::DateKind::DateKey, "05.03."},
        {{812, 1, 2, 1}, almanac::DateKind::LongDate, "Maanantai 02.01. 812"},
        {{812, 1, 2, 1}, almanac::DateKind::CompactDate, "08120102"},
    };
    for (const auto& c : cases) {
        const FixedClock clock(c.date, {});
        std::string buffer = "old";
        almanac::FormatDate(clock, buffer, c.kind);
        EXPECT_EQ(buffer, c.expected)
            << "date " << c.date.day << "." << c.date.month << "." << c.date.year << " weekday "
            << c.date.weekday << ", kind " << static_cast<int>(c.kind);
    }
}

TEST(FormatDate, OtherKindsLeaveTheBufferAsItWas) {
    const FixedClock clock({1994, 12, 7, 3}, {});
    for (int kind : {-1, 6, 7, 100}) {
        std::string buffer = "unchanged";
        almanac::FormatDate(clock, buffer, static_cast<almanac::DateKind>(kind));
        EXPECT_EQ(buffer, "unchanged") << "kind " << kind;
    }
}

TEST(FormatDate, ReadsTheDateOnEveryCall) {
    FixedClock clock({1994, 12, 7, 3}, {});
    std::string buffer;
    almanac::FormatDate(clock, buffer, almanac::DateKind::DateKey);
    EXPECT_EQ(buffer, "07.12.");
    clock.Set({1994, 12, 8, 4}, {});
    almanac::FormatDate(clock, buffer, almanac::DateKind::DateKey);
    EXPECT_EQ(buffer, "08.12.");
}

TEST(ClockText, HourWithoutLeadingZero) {
    const struct {
        TimeOfDay time;
        const char* expected;
    } cases[] = {
        {{9, 5, 0}, "9:05"},    {{12, 0, 0}, "12:00"}, {{0, 0, 59}, "0:00"},
        {{23, 59, 0}, "23:59"}, {{0, 10, 0}, "0:10"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(almanac::ClockText(c.time), c.expected)
            << c.time.hour << ":" << c.time.minute << ":" << c.time.second;
    }
}

}  // namespace
