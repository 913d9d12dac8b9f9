// The holidays and flag days that come with the program (examples/ALMIKO.JUH): every entry on
// its day, flag days marked as such, and the file's section shown before the five files' view,
// which stays as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "almanac/clock.h"
#include "almanac/daysahead.h"
#include "almanac/daytext.h"
#include "charset/charset.h"

namespace {

namespace fs = std::filesystem;

enum class Flag { None, Official, Established };

// Each day of the file by the start of its text, with its dates in two years worked out by hand
// from the rules (Easter 2026-04-05 and 2027-03-28).
struct Holiday {
    const char* name;  // UTF-8
    const char* in2026;
    const char* in2027;
    Flag flag;
};
const Holiday kHolidays[] = {
    {"Uudenvuodenpäivä", "01-01", "01-01", Flag::None},
    {"Loppiainen", "01-06", "01-06", Flag::None},
    {"J. L. Runebergin päivä", "02-05", "02-05", Flag::Established},
    {"Ystävänpäivä", "02-14", "02-14", Flag::None},
    {"Kalevalan päivä", "02-28", "02-28", Flag::Official},
    {"Laskiaissunnuntai", "02-15", "02-07", Flag::None},
    {"Tuhkakeskiviikko", "02-18", "02-10", Flag::None},
    {"Minna Canthin päivä", "03-19", "03-19", Flag::Established},
    {"Kesäaika alkaa", "03-29", "03-28", Flag::None},
    {"Palmusunnuntai", "03-29", "03-21", Flag::None},
    {"Kiirastorstai", "04-02", "03-25", Flag::None},
    {"Pitkäperjantai", "04-03", "03-26", Flag::None},
    {"Pääsiäislauantai", "04-04", "03-27", Flag::None},
    {"Pääsiäispäivä", "04-05", "03-28", Flag::None},
    {"2. pääsiäispäivä", "04-06", "03-29", Flag::None},
    {"Mikael Agricolan päivä", "04-09", "04-09", Flag::Established},
    {"Kansallinen veteraanipäivä", "04-27", "04-27", Flag::Established},
    {"Vappu", "05-01", "05-01", Flag::Official},
    {"Äitienpäivä", "05-10", "05-09", Flag::Official},
    {"Eurooppa-päivä", "05-09", "05-09", Flag::Established},
    {"J. V. Snellmanin päivä", "05-12", "05-12", Flag::Established},
    {"Kaatuneitten muistopäivä", "05-17", "05-16", Flag::Established},
    {"Helatorstai", "05-14", "05-06", Flag::None},
    {"Helluntaipäivä", "05-24", "05-16", Flag::None},
    {"Puolustusvoimain lippujuhlan päivä", "06-04", "06-04", Flag::Official},
    {"Juhannusaatto", "06-19", "06-25", Flag::None},
    {"Juhannuspäivä", "06-20", "06-26", Flag::Official},
    {"Eino Leinon päivä", "07-06", "07-06", Flag::Established},
    {"Suomen luonnon päivä", "08-29", "08-28", Flag::Established},
    {"Mikkelinpäivä", "10-04", "10-03", Flag::None},
    {"Miina Sillanpään päivä", "10-01", "10-01", Flag::Established},
    {"Aleksis Kiven päivä", "10-10", "10-10", Flag::Established},
    {"Yhdistyneiden kansakuntien päivä", "10-24", "10-24", Flag::Established},
    {"Kesäaika päättyy", "10-25", "10-31", Flag::None},
    {"Pyhäinpäivä", "10-31", "11-06", Flag::None},
    {"Svenska dagen", "11-06", "11-06", Flag::Established},
    {"Isänpäivä", "11-08", "11-14", Flag::Official},
    {"Lapsen oikeuksien päivä", "11-20", "11-20", Flag::Established},
    {"Itsenäisyyspäivä", "12-06", "12-06", Flag::Official},
    {"Jean Sibeliuksen päivä", "12-08", "12-08", Flag::Established},
    {"Jouluaatto", "12-24", "12-24", Flag::None},
    {"Joulupäivä", "12-25", "12-25", Flag::None},
    {"Tapaninpäivä", "12-26", "12-26", Flag::None},
};

constexpr const char* kHeading = "JUHLA- JA LIPUTUSPÄIVÄT:";

std::vector<almanac::CalendarDate> DaysOf(int year) {
    namespace chr = std::chrono;
    std::vector<almanac::CalendarDate> days;
    for (chr::sys_days day = chr::year{year} / 1 / 1; day < chr::year{year + 1} / 1 / 1;
         day += chr::days{1}) {
        const chr::year_month_day date(day);
        days.push_back({year, static_cast<int>(static_cast<unsigned>(date.month())),
                        static_cast<int>(static_cast<unsigned>(date.day())),
                        static_cast<int>(chr::weekday(day).c_encoding())});
    }
    return days;
}

std::string Iso(const almanac::CalendarDate& date) {
    char text[11];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::string DateKey(const almanac::CalendarDate& date) {
    char text[7];
    std::snprintf(text, sizeof text, "%02d.%02d.", date.day, date.month);
    return text;
}

std::string Compose(const std::string& folder, const almanac::CalendarDate& date,
                    const std::string& key, bool search, bool periodic) {
    const almanac::FixedClock clock(date, {12, 0, 0});
    int total = 0;
    std::string text;
    almanac::ComposeDayText(clock, folder, key, search, periodic, total, text);
    return text;
}

class HolidayFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("almiko-holidays-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        for (const char* folder : {"holidays", "five", "six"})
            fs::create_directories(root_ / folder);
        const fs::path examples = ALMIKO_EXAMPLES_DIR;
        fs::copy_file(examples / "ALMIKO.JUH", root_ / "holidays/ALMIKO.JUH");
        for (const char* name :
             {"ALMIKO.NIM", "ALMIKO.HIS", "ALMIKO.SYN", "ALMIKO.MUI", "ALMIKO.SAN"}) {
            fs::copy_file(examples / name, root_ / "five" / name);
            fs::copy_file(examples / name, root_ / "six" / name);
        }
        fs::copy_file(examples / "ALMIKO.JUH", root_ / "six/ALMIKO.JUH");
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string At(const char* folder) const { return (root_ / folder).string(); }

    fs::path root_;
};

// Every day of two years shows exactly the file's entries for that day, in the file's order,
// each with the day's date; the flag days say so, the official ones as official.
TEST_F(HolidayFileTest, EveryEntryFallsOnItsDayAndFlagDaysAreMarked) {
    for (const int year : {2026, 2027}) {
        std::map<std::string, std::vector<const Holiday*>> expected;
        for (const Holiday& holiday : kHolidays)
            expected[std::to_string(year) + "-" + (year == 2026 ? holiday.in2026 : holiday.in2027)]
                .push_back(&holiday);
        for (const almanac::CalendarDate& date : DaysOf(year)) {
            const std::string iso = Iso(date);
            SCOPED_TRACE(iso);
            const std::string view =
                charset::Utf8From1252(Compose(At("holidays"), date, DateKey(date), false, true));
            const auto found = expected.find(iso);
            if (found == expected.end()) {
                EXPECT_EQ(view, "\r\n");
                continue;
            }
            std::string wanted = std::string("\r\n") + kHeading + "\r\n";
            std::vector<std::string> lines;
            std::size_t at = wanted.size();
            ASSERT_EQ(view.substr(0, at), wanted);
            while (at < view.size()) {
                const std::size_t end = view.find("\r\n", at);
                lines.push_back(view.substr(at, end - at));
                at = end + 2;
            }
            ASSERT_EQ(lines.back(), "");  // the view's last empty line
            lines.pop_back();
            ASSERT_EQ(lines.size(), found->second.size()) << view;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const Holiday& holiday = *found->second[i];
                const std::string start = DateKey(date) + " " + holiday.name;
                EXPECT_EQ(lines[i].substr(0, start.size()), start) << lines[i];
                const bool official = lines[i].find("irallinen liputuspäivä") != std::string::npos;
                const bool established =
                    lines[i].find("Vakiintunut liputuspäivä") != std::string::npos;
                EXPECT_EQ(official, holiday.flag == Flag::Official) << lines[i];
                EXPECT_EQ(established, holiday.flag == Flag::Established) << lines[i];
                if (holiday.flag == Flag::None) {
                    EXPECT_EQ(lines[i].find("liputuspäivä"), std::string::npos) << lines[i];
                }
            }
        }
    }
}

// With the file, each view is its section followed by the five files' view as it is without
// the file: today's, another day's, the days ahead and a search.
TEST_F(HolidayFileTest, ComesFirstAndLeavesTheFiveFilesViewAsItWas) {
    const std::vector<almanac::CalendarDate> days = DaysOf(2027);
    const auto first = [](const std::string& holidays, const std::string& five) {
        return holidays.substr(0, holidays.size() - 2) + five;
    };
    for (const almanac::CalendarDate& date : days) {
        SCOPED_TRACE(Iso(date));
        const std::string key = DateKey(date);
        for (const bool periodic : {true, false}) {
            EXPECT_EQ(Compose(At("six"), date, key, false, periodic),
                      first(Compose(At("holidays"), date, key, false, periodic),
                            Compose(At("five"), date, key, false, periodic)));
        }
    }
    const std::vector<std::string> ahead = almanac::ComposeTodayViews(At("six"), days);
    const std::vector<std::string> holidays = almanac::ComposeTodayViews(At("holidays"), days);
    const std::vector<std::string> five = almanac::ComposeTodayViews(At("five"), days);
    for (std::size_t day = 0; day < days.size(); ++day)
        EXPECT_EQ(ahead[day], first(holidays[day], five[day])) << Iso(days[day]);

    // A search has its title line first, then the sections.
    const almanac::CalendarDate today = days[0];
    const std::string title = "Etsitty : JOULU\r\n";
    const std::string found = Compose(At("six"), today, "JOULU", true, false);
    const std::string holidayPart = Compose(At("holidays"), today, "JOULU", true, false);
    const std::string fivePart = Compose(At("five"), today, "JOULU", true, false);
    ASSERT_NE(holidayPart, title + "\r\n");
    EXPECT_EQ(found, first(holidayPart, fivePart.substr(title.size())));
}

}  // namespace
