#include "almanac/worldclock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using almanac::FixedClock;

struct CityTimeCase {
    int hour, minute, weekday, offset;
    const char* expected;
};

TEST(FormatCityTime, OffsetsWrapTheHourAndTheWeekday) {
    const CityTimeCase cases[] = {
        {5, 30, 0, -12, "17:30 la"},  // Honolulu early on a Sunday
        {20, 15, 6, 10, "06:15 su"},  // Wellington on a Saturday evening
        {23, 10, 6, 1, "00:10 su"},   // Moskova just before midnight
        {0, 40, 0, -2, "22:40 la"},   // Lontoo just after midnight
        {14, 5, 3, 0, "14:05 ke"},   {12, 0, 3, 0, "12:00 ke"},  {0, 0, 1, 0, "00:00 ma"},
        {13, 59, 2, 10, "23:59 ti"}, {14, 0, 2, 10, "00:00 ke"}, {11, 59, 4, -12, "23:59 ke"},
        {12, 0, 4, -12, "00:00 to"},
    };
    for (const auto& c : cases) {
        const FixedClock clock({1994, 12, 7, c.weekday}, {c.hour, c.minute, 0});
        EXPECT_EQ(almanac::FormatCityTime(clock, c.offset), c.expected)
            << c.hour << ":" << c.minute << " weekday " << c.weekday << " offset " << c.offset;
    }
}

// A clock that tells a different moment on each call, so that the test sees which request
// each part of the text comes from.
class SteppingClock final : public almanac::Clock {
  public:
    almanac::CalendarDate Today() const override { return {1994, 12, 7, weekday_++ % 7}; }
    almanac::TimeOfDay Now() const override { return {23, 59, 0}; }

  private:
    mutable int weekday_ = 3;
};

TEST(FormatCityTime, WeekdayComesFromTheDateRequest) {
    const SteppingClock clock;
    EXPECT_EQ(almanac::FormatCityTime(clock, 0), "23:59 ke");
    EXPECT_EQ(almanac::FormatCityTime(clock, 0), "23:59 to");
    EXPECT_EQ(almanac::FormatCityTime(clock, 1), "00:59 la");
}

TEST(FillClocks, TenCitiesAtNoonOnAWednesday) {
    const FixedClock clock({1994, 12, 7, 3}, {12, 0, 0});
    const almanac::WorldClockTexts texts = almanac::FillClocks(clock);
    EXPECT_EQ(texts.list,
              "\nHonolulu        \t: 00:00 ke"
              "\nLos Angeles     \t: 02:00 ke"
              "\nWashington      \t: 05:00 ke"
              "\nRio de Janeiro  \t: 07:00 ke"
              "\nLontoo          \t: 10:00 ke"
              "\nMoskova         \t: 13:00 ke"
              "\nJakarta         \t: 17:00 ke"
              "\nTokio           \t: 19:00 ke"
              "\nCanberra        \t: 20:00 ke"
              "\nWellington      \t: 22:00 ke");
    EXPECT_EQ(texts.localTime, "Suomessa hetki sitten: 12:00 ke");
}

TEST(FillClocks, CitiesAcrossMidnight) {
    const FixedClock clock({1994, 12, 10, 6}, {20, 15, 0});  // Saturday evening
    const almanac::WorldClockTexts texts = almanac::FillClocks(clock);
    EXPECT_EQ(texts.list,
              "\nHonolulu        \t: 08:15 la"
              "\nLos Angeles     \t: 10:15 la"
              "\nWashington      \t: 13:15 la"
              "\nRio de Janeiro  \t: 15:15 la"
              "\nLontoo          \t: 18:15 la"
              "\nMoskova         \t: 21:15 la"
              "\nJakarta         \t: 01:15 su"
              "\nTokio           \t: 03:15 su"
              "\nCanberra        \t: 04:15 su"
              "\nWellington      \t: 06:15 su");
    EXPECT_EQ(texts.localTime, "Suomessa hetki sitten: 20:15 la");
}

}  // namespace
