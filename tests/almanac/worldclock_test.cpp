#include "almanac/worldclock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using almanac::FixedClock;
using std::chrono::sys_seconds;

// A moment as UTC, as a test writes it.
sys_seconds Utc(int year, unsigned month, unsigned day, int hour, int minute) {
    using namespace std::chrono;
    return sys_days{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}} +
           hours{hour} + minutes{minute};
}

// What `TZ=zone date` says the wall clock shows at each instant, as "HH:MM wd".
std::vector<std::string> DateSays(const char* zone, const std::vector<sys_seconds>& instants) {
    std::string command = "printf '";
    for (const sys_seconds instant : instants)
        command += "@" + std::to_string(instant.time_since_epoch().count()) + "\\n";
    command += std::string("' | TZ=") + zone + " date -f - '+%H:%M %w'";
    std::vector<std::string> said;
    FILE* date = popen(command.c_str(), "r");
    if (date == nullptr)
        return said;
    char line[64];
    while (std::fgets(line, sizeof line, date) != nullptr) {
        int hour = 0, minute = 0, weekday = 0;
        if (std::sscanf(line, "%d:%d %d", &hour, &minute, &weekday) == 3) {
            char text[16];
            std::snprintf(text, sizeof text, "%02d:%02d %s", hour, minute,
                          almanac::WeekdayAbbreviations[static_cast<std::size_t>(weekday)]);
            said.emplace_back(text);
        }
    }
    pclose(date);
    return said;
}

// The machine's own clock at an instant in the zone that TZ names, as the system clock reads
// it.
class MachineClock final : public almanac::Clock {
  public:
    explicit MachineClock(sys_seconds instant) : instant_(instant) {}
    almanac::CalendarDate Today() const override {
        const std::tm local = Local();
        return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
    }
    almanac::TimeOfDay Now() const override {
        const std::tm local = Local();
        return {local.tm_hour, local.tm_min, local.tm_sec};
    }
    sys_seconds Instant() const override { return instant_; }

  private:
    std::tm Local() const {
        const std::time_t time = instant_.time_since_epoch().count();
        std::tm local{};
        localtime_r(&time, &local);
        return local;
    }
    sys_seconds instant_;
};

// Sets the machine's zone for one test and puts the previous one back.
class MachineZone {
  public:
    explicit MachineZone(const char* zone) {
        if (const char* saved = std::getenv("TZ"))
            saved_ = saved;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~MachineZone() {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    MachineZone(const MachineZone&) = delete;
    MachineZone& operator=(const MachineZone&) = delete;

  private:
    std::optional<std::string> saved_;
};

// A minute before and after each change of the clocks, and a winter and a summer day.
const std::vector<sys_seconds> kInstants = {
    Utc(2027, 1, 2, 13, 12),    // winter in the north, summer in the south; 13:12 UTC
    Utc(2026, 7, 15, 9, 30),    // summer in the north
    Utc(2026, 3, 29, 0, 59),    // Europe springs forward at 01:00 UTC
    Utc(2026, 3, 29, 1, 1),     //
    Utc(2026, 10, 25, 0, 59),   // Europe falls back at 01:00 UTC
    Utc(2026, 10, 25, 1, 1),    //
    Utc(2026, 3, 8, 6, 59),     // New York springs forward at 07:00 UTC
    Utc(2026, 3, 8, 7, 1),      //
    Utc(2026, 3, 8, 9, 59),     // Los Angeles at 10:00 UTC
    Utc(2026, 3, 8, 10, 1),     //
    Utc(2026, 11, 1, 5, 59),    // New York falls back at 06:00 UTC
    Utc(2026, 11, 1, 6, 1),     //
    Utc(2026, 11, 1, 8, 59),    // Los Angeles at 09:00 UTC
    Utc(2026, 11, 1, 9, 1),     //
    Utc(2026, 4, 4, 15, 59),    // Sydney falls back at 16:00 UTC
    Utc(2026, 4, 4, 16, 1),     //
    Utc(2026, 10, 3, 15, 59),   // Sydney springs forward at 16:00 UTC
    Utc(2026, 10, 3, 16, 1),    //
    Utc(2026, 4, 4, 13, 59),    // Auckland falls back at 14:00 UTC
    Utc(2026, 4, 4, 14, 1),     //
    Utc(2026, 9, 26, 13, 59),   // Auckland springs forward at 14:00 UTC
    Utc(2026, 9, 26, 14, 1),    //
    Utc(2026, 12, 31, 23, 45),  // the year and the weekday turn at different moments
};

// Every city and the Finnish line against `date`, at every instant, with the machine's zone in
// UTC and in New York: the machine's zone changes nothing.
TEST(FillClocks, EveryCityAsDateTellsIt) {
    std::vector<std::vector<std::string>> expected;
    expected.reserve(almanac::CityTable.size());
    for (const almanac::City& city : almanac::CityTable)
        expected.push_back(DateSays(city.zone, kInstants));
    const std::vector<std::string> finnish = DateSays("Europe/Helsinki", kInstants);
    for (const auto& column : expected) ASSERT_EQ(column.size(), kInstants.size());
    ASSERT_EQ(finnish.size(), kInstants.size());

    for (const char* machine : {"UTC", "America/New_York"}) {
        const MachineZone zone(machine);
        for (std::size_t i = 0; i < kInstants.size(); ++i) {
            const almanac::WorldClockTexts texts = almanac::FillClocks(MachineClock(kInstants[i]));
            std::string list;
            for (std::size_t row = 0; row < almanac::CityTable.size(); ++row) {
                char line[96];
                std::snprintf(line, sizeof line, "\n%-16s\t: %s", almanac::CityTable[row].name,
                              expected[row][i].c_str());
                list += line;
            }
            EXPECT_EQ(texts.list, list) << "instant " << i << ", machine zone " << machine;
            EXPECT_EQ(texts.localTime, "Suomessa hetki sitten: " + finnish[i])
                << "instant " << i << ", machine zone " << machine;
        }
    }
}

// The issue seen on a machine in UTC: at 13:12 there it is 15:12 in Finland.
TEST(FillClocks, FinlandWhateverTheMachineZone) {
    const MachineZone zone("UTC");
    const MachineClock clock(Utc(2027, 1, 2, 13, 12));
    EXPECT_EQ(almanac::FillClocks(clock).localTime, "Suomessa hetki sitten: 15:12 la");
    EXPECT_EQ(almanac::FormatCityTime(clock, almanac::Finland), "15:12 la");
    EXPECT_EQ(almanac::FormatCityTime(clock, almanac::CityTable[9]), "02:12 su");  // Wellington
}

TEST(FillClocks, SameCitiesInTheSameOrder) {
    const char* const names[] = {"Honolulu", "Los Angeles", "Washington", "Rio de Janeiro",
                                 "Lontoo",   "Moskova",     "Jakarta",    "Tokio",
                                 "Canberra", "Wellington"};
    const char* const zones[] = {"Pacific/Honolulu",  "America/Los_Angeles", "America/New_York",
                                 "America/Sao_Paulo", "Europe/London",       "Europe/Moscow",
                                 "Asia/Jakarta",      "Asia/Tokyo",          "Australia/Sydney",
                                 "Pacific/Auckland"};
    const int offsets[] = {-12, -10, -7, -5, -2, 1, 5, 7, 8, 10};
    for (std::size_t row = 0; row < almanac::CityTable.size(); ++row) {
        EXPECT_STREQ(almanac::CityTable[row].name, names[row]) << row;
        EXPECT_STREQ(almanac::CityTable[row].zone, zones[row]) << row;
        EXPECT_EQ(almanac::CityTable[row].offset, offsets[row]) << row;
    }
    EXPECT_STREQ(almanac::Finland.zone, "Europe/Helsinki");
}

// The system clock in a machine zone of New York gives what `date` gives at the instant it
// read; the clock is read again when the minute turned while it was being read.
TEST(FillClocks, TheSystemClockAsDateTellsIt) {
    const MachineZone zone("America/New_York");
    const almanac::SystemClock clock;
    for (;;) {
        const sys_seconds first = clock.Instant();
        const almanac::WorldClockTexts texts = almanac::FillClocks(clock);
        const sys_seconds last = clock.Instant();
        if (std::chrono::floor<std::chrono::minutes>(first) !=
            std::chrono::floor<std::chrono::minutes>(last))
            continue;
        EXPECT_EQ(texts.localTime,
                  "Suomessa hetki sitten: " + DateSays("Europe/Helsinki", {first}).at(0));
        EXPECT_NE(texts.list.find("\nTokio           \t: " + DateSays("Asia/Tokyo", {first}).at(0)),
                  std::string::npos)
            << texts.list;
        break;
    }
}

// A database that cannot read the zones it is told to refuse, and reads the others from the
// system's.
class RefusingZones final : public almanac::TimeZones {
  public:
    explicit RefusingZones(std::set<std::string> refused) : refused_(std::move(refused)) {}
    std::optional<almanac::ZoneTime> At(const char* zone, sys_seconds instant) const override {
        if (refused_.count(zone) != 0)
            return std::nullopt;
        return almanac::SystemTimeZones().At(zone, instant);
    }

  private:
    std::set<std::string> refused_;
};

std::set<std::string> AllZones() {
    std::set<std::string> zones{almanac::Finland.zone};
    for (const almanac::City& city : almanac::CityTable) zones.insert(city.zone);
    return zones;
}

// Without any zone the clock is what it always was: fixed offsets from the machine's time,
// taken as Finnish, the hour and the weekday wrapping.
TEST(FormatCityTime, WithoutTheDatabaseFixedOffsetsFromTheMachineTime) {
    struct Case {
        int hour, minute, weekday;
        std::size_t row;
        const char* expected;
    };
    const Case cases[] = {
        {5, 30, 0, 0, "17:30 la"},   // Honolulu (-12) early on a Sunday
        {20, 15, 6, 9, "06:15 su"},  // Wellington (+10) on a Saturday evening
        {23, 10, 6, 5, "00:10 su"},  // Moskova (+1) just before midnight
        {0, 40, 0, 4, "22:40 la"},   // Lontoo (-2) just after midnight
        {13, 59, 2, 9, "23:59 ti"}, {14, 0, 2, 9, "00:00 ke"}, {11, 59, 4, 0, "23:59 ke"},
        {12, 0, 4, 0, "00:00 to"},  {0, 0, 1, 2, "17:00 su"},
    };
    const RefusingZones none(AllZones());
    for (const Case& c : cases) {
        const FixedClock clock({1994, 12, 7, c.weekday}, {c.hour, c.minute, 0},
                               Utc(2026, 7, 15, 9, 30));
        EXPECT_EQ(almanac::FormatCityTime(clock, almanac::CityTable[c.row], none), c.expected)
            << c.hour << ":" << c.minute << " weekday " << c.weekday << " row " << c.row;
    }
    const FixedClock wednesday({1994, 12, 7, 3}, {14, 5, 0}, Utc(2026, 7, 15, 9, 30));
    EXPECT_EQ(almanac::FormatCityTime(wednesday, almanac::Finland, none), "14:05 ke");
}

TEST(FillClocks, WithoutTheDatabaseTheOldTable) {
    const FixedClock clock({1994, 12, 7, 3}, {12, 0, 0}, Utc(2026, 7, 15, 9, 30));
    const almanac::WorldClockTexts texts = almanac::FillClocks(clock, RefusingZones(AllZones()));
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

// A city whose zone cannot be read keeps its offset from Finnish time as the database gives
// it, not from the machine's; the other cities are unaffected.
TEST(FillClocks, AZoneThatCannotBeReadFallsBackAlone) {
    const MachineZone zone("UTC");
    const MachineClock clock(Utc(2026, 7, 15, 9, 30));  // 12:30 ke in Finland
    const almanac::WorldClockTexts texts =
        almanac::FillClocks(clock, RefusingZones({"Asia/Tokyo", "Pacific/Honolulu"}));
    EXPECT_EQ(texts.list,
              "\nHonolulu        \t: 00:30 ke"  // 12:30 - 12, where the zone says 23:30 ti
              "\nLos Angeles     \t: 02:30 ke"
              "\nWashington      \t: 05:30 ke"
              "\nRio de Janeiro  \t: 06:30 ke"
              "\nLontoo          \t: 10:30 ke"
              "\nMoskova         \t: 12:30 ke"
              "\nJakarta         \t: 16:30 ke"
              "\nTokio           \t: 19:30 ke"  // 12:30 + 7, where the zone says 18:30
              "\nCanberra        \t: 19:30 ke"
              "\nWellington      \t: 21:30 ke");
    EXPECT_EQ(texts.localTime, "Suomessa hetki sitten: 12:30 ke");
}

TEST(SystemTimeZones, AnUnknownZoneIsNothing) {
    EXPECT_FALSE(almanac::SystemTimeZones().At("Nowhere/Atlantis", Utc(2027, 1, 2, 13, 12)));
    EXPECT_FALSE(almanac::SystemTimeZones().At("", Utc(2027, 1, 2, 13, 12)));
    EXPECT_FALSE(almanac::SystemTimeZones().At("../../../etc/passwd", Utc(2027, 1, 2, 13, 12)));
}

}  // namespace
