// almiko-cli ahead and --quiet, in-process with a fixed clock.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "tests/cli/day_folder.h"
#include "tests/cli/run_cli.h"

namespace {

using almanac::FixedClock;

const FixedClock kThursday({2027, 12, 30, 4}, {8, 0, 0});  // Torstai 30.12.2027
const FixedClock kFriday({2027, 12, 31, 5}, {8, 0, 0});    // Perjantai 31.12.2027
const FixedClock kMonday({2028, 2, 28, 1}, {8, 0, 0});     // Maanantai 28.02.2028
const FixedClock kTuesday({2027, 9, 28, 2}, {8, 0, 0});    // nothing on this day
const FixedClock kSaturday({2027, 12, 4, 6}, {8, 0, 0});   // nothing for four days

class AheadTest : public DayFolderTest {
  protected:
    static void WriteFixture() {
        Write("ALMIKO.NIM",
              " 31.12.0000  Sylvester\r\n"
              " 01.01.0000  Uusi vuosi\r\n"
              " 29.02.0000  Karkausp\xE4iv\xE4\r\n");
        Write("ALMIKO.MUI",
              " 00.00.VVV5  Perjantaipullat\r\n"
              " 00.00.KK 1  Vuokra\r\n"
              " 00.00.KK31  Kuun viimeinen\r\n"
              " 00.00.KK29  Kuun 29. p\xE4iv\xE4\r\n"
              " 00.00.VVV3  Keskiviikko\r\n");
    }
};

const std::string kNames = "NIMIP\u00c4IV\u00c4\u00c4NS\u00c4 VIETT\u00c4\u00c4:\n";

TEST_F(AheadTest, EachDayWithItsOwnKeys) {
    WriteFixture();
    const struct {
        std::vector<std::string> args;
        const almanac::Clock& clock;
        std::string out;
    } cases[] = {
        // Over a year end: Thursday, Friday the 31st, Saturday the 1st; Sunday has nothing.
        {{"ahead", "3"},
         kThursday,
         "Perjantai 31.12.2027\n\n" + kNames +
             "31.12. Sylvester\n\nMUISTA:\n Perjantaipullat\n"
             " Kuun viimeinen\n\n"
             "Lauantai 01.01.2028\n\n" +
             kNames + "01.01. Uusi vuosi\n\nMUISTA:\n Vuokra\n\n"},
        // Over a leap day and a month end.
        {{"ahead", "2"},
         kMonday,
         "Tiistai 29.02.2028\n\n" + kNames +
             "29.02. Karkausp\u00e4iv\u00e4\n\nMUISTA:\n"
             " Kuun 29. p\u00e4iv\u00e4\n\n"
             "Keskiviikko 01.03.2028\n\nMUISTA:\n Vuokra\n Keskiviikko\n\n"},
        {{"ahead", "0"}, kMonday, "Ei merkint\u00f6j\u00e4 28.02.2028.\n"},
        {{"ahead", "--quiet", "0"}, kMonday, ""},
        {{"--quiet", "ahead", "0"}, kMonday, ""},
        {{"ahead"},
         kSaturday,
         "Keskiviikko 08.12.2027\n\nMUISTA:\n Keskiviikko\n\n"
         "Perjantai 10.12.2027\n\nMUISTA:\n Perjantaipullat\n\n"},
        {{"ahead", "3"}, kSaturday, "Ei merkint\u00f6j\u00e4 ajalla 04.12.2027\u201307.12.2027.\n"},
        {{"--raw", "ahead", "3"}, kSaturday, ""},
        {{"--raw", "ahead", "1"},
         kMonday,
         "Tiistai 29.02.2028\r\n\r\nNIMIP\xC4IV\xC4\xC4NS\xC4 VIETT\xC4\xC4:\r\n"
         "29.02. Karkausp\xE4iv\xE4\r\n\r\nMUISTA:\r\n Kuun 29. p\xE4iv\xE4\r\n\r\n"},
        // Today counts: the view of today comes first.
        {{"ahead", "0"}, kThursday, "Ei merkint\u00f6j\u00e4 30.12.2027.\n"},
        {{"ahead", "007", "--quiet"},
         kTuesday,
         "Keskiviikko 29.09.2027\n\nMUISTA:\n Kuun 29. p\u00e4iv\u00e4\n Keskiviikko\n\n"
         "Perjantai 01.10.2027\n\nMUISTA:\n Perjantaipullat\n Vuokra\n\n"},
    };
    for (const auto& c : cases) {
        const CliOutcome run = RunCliAt(c.args, c.clock);
        EXPECT_EQ(run.status, 0) << Joined(c.args);
        EXPECT_EQ(run.out, c.out) << Joined(c.args);
        EXPECT_EQ(run.err, "") << Joined(c.args);
    }
}

TEST_F(AheadTest, AYearAndADayAhead) {
    WriteFixture();
    // 366 days on from 30.12.2027 reach 30.12.2028, one day after the first view's date a year on.
    const CliOutcome run = RunCliAt({"ahead", "366"}, kThursday);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("Perjantai 31.12.2027\n")) << run.out.substr(0, 80);
    EXPECT_NE(run.out.find("Tiistai 29.02.2028\n"), std::string::npos);
    EXPECT_TRUE(
        run.out.ends_with("Perjantai 29.12.2028\n\nMUISTA:\n Perjantaipullat\n"
                          " Kuun 29. p\u00e4iv\u00e4\n\n"))
        << run.out.substr(run.out.size() - 200);
    EXPECT_EQ(run.out.find("Lauantai 30.12.2028"), std::string::npos);
}

TEST_F(AheadTest, CountsTheProgramRefuses) {
    WriteFixture();
    const std::string kBadCount =
        "P\u00e4ivien m\u00e4\u00e4r\u00e4n pit\u00e4\u00e4 olla luku 0\u2013366.\n";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"ahead", "367"}, kBadCount},
        {{"ahead", "+3"}, kBadCount},
        {{"ahead", "x"}, kBadCount},
        {{"ahead", ""}, kBadCount},
        {{"ahead", "3x"}, kBadCount},
        {{"ahead", " 3"}, kBadCount},
        {{"ahead", "1000"}, kBadCount},
        {{"ahead", "0x1"}, kBadCount},
        {{"ahead", "--", "-1"}, kBadCount},
        // Before "--", a leading minus makes an option.
        {{"ahead", "-1"},
         "almiko-cli: tuntematon valitsin: -1\nLis\u00e4tietoja: almiko-cli --help\n"},
        {{"ahead", "3", "4"},
         "almiko-cli: ylim\u00e4\u00e4r\u00e4inen argumentti: 4\nLis\u00e4tietoja: almiko-cli "
         "--help\n"},
    };
    for (const auto& c : cases) {
        const CliOutcome run = RunCliAt(c.args, kThursday);
        EXPECT_EQ(run.status, 2) << Joined(c.args);
        EXPECT_EQ(run.out, "") << Joined(c.args);
        EXPECT_EQ(run.err, c.err) << Joined(c.args);
    }
}

TEST_F(AheadTest, TodayQuietOnlyWhenThereIsNothing) {
    WriteFixture();
    const struct {
        std::vector<std::string> args;
        const almanac::Clock& clock;
        std::string out;
    } cases[] = {
        {{"today", "--quiet"}, kTuesday, ""},
        {{"--quiet", "today"}, kTuesday, ""},
        {{"--raw", "--quiet", "today"}, kTuesday, ""},
        {{"today"}, kTuesday, "T\u00e4n\u00e4\u00e4n on : Tiistai 28.09.2027\n\n"},
        {{"today", "--quiet"},
         kFriday,
         "T\u00e4n\u00e4\u00e4n on : Perjantai 31.12.2027\n\n" + kNames +
             "31.12. Sylvester\n\nMUISTA:\n Perjantaipullat\n Kuun viimeinen\n\n"},
    };
    for (const auto& c : cases) {
        const CliOutcome run = RunCliAt(c.args, c.clock);
        EXPECT_EQ(run.status, 0) << Joined(c.args);
        EXPECT_EQ(run.out, c.out) << Joined(c.args);
    }
}

}  // namespace

namespace {

// Rule lines on the days ahead they fall on, shown with the day's date like a yearly entry.
TEST_F(AheadTest, RuleLinesOnTheirDays) {
    Write("ALMIKO.MUI",
          " 28.12>SU    Vuodenvaihteen sunnuntai\r\n"
          " PAAS-02     Pitk\xE4perjantai\r\n"
          " 31.12<PE    Vuoden viimeinen perjantai\r\n");
    const CliOutcome run = RunCliAt({"ahead", "3"}, kThursday);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "Perjantai 31.12.2027\n\nMUISTA:\n31.12. Vuoden viimeinen perjantai\n\n"
              "Sunnuntai 02.01.2028\n\nMUISTA:\n02.01. Vuodenvaihteen sunnuntai\n\n");
    // Good Friday 2028 is 14.4.
    const CliOutcome easter = RunCliAt({"ahead", "1"}, FixedClock({2028, 4, 13, 4}, {8, 0, 0}));
    EXPECT_EQ(easter.out, "Perjantai 14.04.2028\n\nMUISTA:\n14.04. Pitk\u00e4perjantai\n\n");
}

}  // namespace
