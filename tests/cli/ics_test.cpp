// almiko-cli ics, in-process, read back with libical: which events each kind of line gives, and
// UIDs that stay with their lines.
#include <gtest/gtest.h>
#include <libical/ical.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "calendar/calendar_event.h"
#include "cli/cli.h"
#include "system/failure_report.h"
#include "tests/cli/day_folder.h"
#include "tests/cli/run_cli.h"

namespace {

// Writes small day files, runs the ics command on them and parses the calendar it prints with
// libical, so that the events are compared as a calendar program would read them and not as raw
// text. RunIcs turns each event into one line and keeps its UID at the same index; the tests rely
// on that pairing and on events coming in the order of the files and their lines. Warnings about
// left-out lines are compared separately, from err. The clock gives 2026, which matters only when
// no year is on the command line.
const almanac::FixedClock kClock({2026, 12, 22, 2}, {8, 0, 0});

// The vectors events and uids are filled together and have the same length. Both stay empty when
// the output is not a calendar.
struct Export {
    int status = -1;
    std::string err;
    std::vector<std::string> events;  // DTSTART RRULE | SUMMARY | CATEGORIES, in file order
    std::vector<std::string> uids;    // in the same order
    std::map<std::string, std::string> uidOf;  // SUMMARY -> UID
};

// Takes the first property of the kind and gives an empty string when there is none, which is how
// an event without a repeat rule is told from one with it.
std::string PropertyText(icalcomponent* event, icalproperty_kind kind) {
    icalproperty* property = icalcomponent_get_first_property(event, kind);
    return property != nullptr ? icalproperty_get_value_as_string(property) : "";
}

Export RunIcs(std::vector<std::string> args) {
    std::ostringstream out, err;
    Export result;
    result.status = cli::RunCli(args, kClock, out, err, kInProcess);
    result.err = err.str();
    icalcomponent* calendar = icalparser_parse_string(out.str().c_str());
    if (calendar == nullptr)
        return result;
    EXPECT_EQ(PropertyText(calendar, ICAL_VERSION_PROPERTY), "2.0");
    for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
         event != nullptr;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        // libical gives the text unescaped; the whole event is one readable line here.
        const char* summary = icalcomponent_get_summary(event);
        std::string text = PropertyText(event, ICAL_DTSTART_PROPERTY);
        const std::string rule = PropertyText(event, ICAL_RRULE_PROPERTY);
        if (!rule.empty())
            text += " " + rule;
        text += std::string(" | ") + (summary ? summary : "") + " | " +
                PropertyText(event, ICAL_CATEGORIES_PROPERTY);
        EXPECT_EQ(PropertyText(event, ICAL_TRANSP_PROPERTY), "TRANSPARENT") << text;
        const icaltimetype start = icalcomponent_get_dtstart(event);
        const icaltimetype end = icalcomponent_get_dtend(event);
        EXPECT_TRUE(start.is_date) << text;
        EXPECT_EQ(icaltime_compare(icaltime_add(start, icaldurationtype_from_int(86400)), end), 0)
            << text;
        result.events.push_back(text);
        const std::string uid = icalcomponent_get_uid(event);
        result.uids.push_back(uid);
        result.uidOf[text] = uid;
    }
    icalcomponent_free(calendar);
    return result;
}

class IcsTest : public DayFolderTest {
  protected:
    // The extra line goes first in ALMIKO.NIM, the file whose events come first, so it moves the
    // index of every other event by one. It has to end in CR LF itself.
    static void WriteFixture(std::string_view extraFirstLine = "") {
        Write("ALMIKO.NIM", std::string(extraFirstLine) +
                                " 24.12.0000  Aatami, Eeva\r\n"
                                " 29.02.0000  Karkausp\xE4iv\xE4\r\n"
                                " 31.04.0000  Ei p\xE4iv\xE4\xE4\r\n");
        Write("ALMIKO.SYN", " 06.12.1917  Suomi; itsen\xE4inen\r\n");
        Write("ALMIKO.MUI",
              " 00.00.VVV1  Viikkopalaveri\r\n"
              " 00.00.VVV0  Sunnuntai\r\n"
              " 00.00.KK 5  Vuokra\r\n"
              " 00.00.KK31  Kuun viimeinen\r\n"
              " 00.00.KK 5  Vuokra\r\n"  // written twice: two entries
              " 24.12.VVV5  Jouluaatto ja perjantait\r\n"
              "\r\n"
              " 00.00.0000  Ei koskaan\r\n"
              "Osta maitoa\r\n");
        // UTF-8 in a UTF-8 file, and a control byte in the text.
        Write("ALMIKO.SAN",
              " 01.01.0000  P\xC3\xA4iv\xC3\xA4n sana \xE2\x80\x9C\x1B\x5B\x32\x4A\xE2\x80\x9D\n");
    }
};

TEST_F(IcsTest, EveryEntryAsTheEventsOfTheYear) {
    WriteFixture();
    const Export run = RunIcs({"ics", "2027"});
    EXPECT_EQ(run.status, 0);
    // One line can give two events: "24.12.VVV5" is both the date 24 December and every Friday,
    // the latter starting on 1 January 2027, itself a Friday. A repeating event starts on its
    // first real occurrence in the year and ends with 31 December.
    const std::vector<std::string> expected = {
        "20271224 | Aatami, Eeva | Nimip\u00e4iv\u00e4t",
        "20271206 | Suomi; itsen\u00e4inen (1917) | Syntym\u00e4p\u00e4iv\u00e4t",
        // 4 January 2027 is the year's first Monday, 3 January its first Sunday.
        "20270104 FREQ=WEEKLY;UNTIL=20271231;BYDAY=MO | Viikkopalaveri | Muista",
        "20270103 FREQ=WEEKLY;UNTIL=20271231;BYDAY=SU | Sunnuntai | Muista",
        "20270105 FREQ=MONTHLY;UNTIL=20271231;BYMONTHDAY=5 | Vuokra | Muista",
        "20270131 FREQ=MONTHLY;UNTIL=20271231;BYMONTHDAY=31 | Kuun viimeinen | Muista",
        "20270105 FREQ=MONTHLY;UNTIL=20271231;BYMONTHDAY=5 | Vuokra | Muista",
        "20271224 | Jouluaatto ja perjantait | Muista",
        "20270101 FREQ=WEEKLY;UNTIL=20271231;BYDAY=FR | Jouluaatto ja perjantait | Muista",
        "20270101 | P\u00e4iv\u00e4n sana \u201c?[2J\u201d | P\u00e4iv\u00e4n sana",
    };
    EXPECT_EQ(run.events, expected);
    EXPECT_EQ(run.err,
              "ALMIKO.NIM:2: 29.02. ei ole vuonna 2027; merkint\u00e4 j\u00e4tettiin pois\n"
              "ALMIKO.NIM:3: rivill\u00e4 ei ole p\u00e4iv\u00e4yst\u00e4 eik\u00e4 viikko- tai "
              "kuukausiavainta (katso almiko-cli check); merkint\u00e4 j\u00e4tettiin pois\n"
              "ALMIKO.MUI:8: rivill\u00e4 ei ole p\u00e4iv\u00e4yst\u00e4 eik\u00e4 viikko- tai "
              "kuukausiavainta (katso almiko-cli check); merkint\u00e4 j\u00e4tettiin pois\n"
              "ALMIKO.MUI:9: rivill\u00e4 ei ole p\u00e4iv\u00e4yst\u00e4 eik\u00e4 viikko- tai "
              "kuukausiavainta (katso almiko-cli check); merkint\u00e4 j\u00e4tettiin pois\n");
    // Every event its own UID, the duplicate line included.
    std::vector<std::string> uids = run.uids;
    // std::unique compares neighbours only, so equal UIDs have to be brought side by side first.
    std::sort(uids.begin(), uids.end());
    EXPECT_EQ(std::unique(uids.begin(), uids.end()), uids.end());
}

TEST_F(IcsTest, LeapYearAndThisYear) {
    WriteFixture();
    const Export leap = RunIcs({"ics", "2028"});
    EXPECT_EQ(leap.status, 0);
    EXPECT_NE(std::find(leap.events.begin(), leap.events.end(),
                        "20280229 | Karkausp\u00e4iv\u00e4 | Nimip\u00e4iv\u00e4t"),
              leap.events.end());
    EXPECT_EQ(leap.err.find("29.02."), std::string::npos);
}

TEST_F(IcsTest, UidsStayWithTheirLines) {
    WriteFixture();
    const Export before = RunIcs({"ics", "2027"});
    // A line added above every other moves every line down; each keeps its UID.
    WriteFixture(" 01.01.0000  Uusi rivi\r\n");
    const Export after = RunIcs({"ics", "2027"});
    // Stops the test here if the count is wrong, since the loop below reads after.uids at i + 1.
    ASSERT_EQ(after.events.size(), before.events.size() + 1);
    for (std::size_t i = 0; i < before.events.size(); ++i)
        EXPECT_EQ(after.uids[i + 1], before.uids[i]) << before.events[i];
    // The copies of one line keep their own UIDs too, and another year has others.
    EXPECT_NE(before.uids[4], before.uids[6]);
    // Index 0 is the Aatami line in both years, so the two UIDs differ by the year alone.
    const Export nextYear = RunIcs({"ics", "2028"});
    EXPECT_NE(nextYear.uids[0], before.uids[0]);
}

TEST_F(IcsTest, YearsTheProgramRefuses) {
    WriteFixture();
    for (const char* year : {"1582", "3000", "9999", "10000", "027", "x", "", "2027x", "+202"}) {
        std::ostringstream out, err;
        const std::vector<std::string> args = {"ics", year};
        EXPECT_EQ(cli::RunCli(args, kClock, out, err, kInProcess), 2) << year;
        EXPECT_EQ(out.str(), "") << year;
        EXPECT_EQ(err.str(), "Vuoden pit\u00e4\u00e4 olla luku 1583\u20132999.\n") << year;
    }
}

// Without a year: open repeats from this year on (a yearly entry from its own year, 29.02. from
// the first leap year), with UIDs that another year's export gives again.
TEST_F(IcsTest, OpenRepeatsWithoutAYear) {
    WriteFixture();
    const Export run = RunIcs({"ics"});
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> expected = {
        "20261224 FREQ=YEARLY | Aatami, Eeva | Nimip\u00e4iv\u00e4t",
        "20280229 FREQ=YEARLY | Karkausp\u00e4iv\u00e4 | Nimip\u00e4iv\u00e4t",
        "19171206 FREQ=YEARLY | Suomi; itsen\u00e4inen (1917) | Syntym\u00e4p\u00e4iv\u00e4t",
        // 5 January 2026 is the year's first Monday, 4 January its first Sunday.
        "20260105 FREQ=WEEKLY;BYDAY=MO | Viikkopalaveri | Muista",
        "20260104 FREQ=WEEKLY;BYDAY=SU | Sunnuntai | Muista",
        "20260105 FREQ=MONTHLY;BYMONTHDAY=5 | Vuokra | Muista",
        "20260131 FREQ=MONTHLY;BYMONTHDAY=31 | Kuun viimeinen | Muista",
        "20260105 FREQ=MONTHLY;BYMONTHDAY=5 | Vuokra | Muista",
        "20261224 FREQ=YEARLY | Jouluaatto ja perjantait | Muista",
        "20260102 FREQ=WEEKLY;BYDAY=FR | Jouluaatto ja perjantait | Muista",
        "20260101 FREQ=YEARLY | P\u00e4iv\u00e4n sana \u201c?[2J\u201d | P\u00e4iv\u00e4n sana",
    };
    EXPECT_EQ(run.events, expected);
    // The same entries a year later: the same UIDs, so a calendar updates what it has.
    std::ostringstream out, err;
    const std::vector<std::string> args = {"ics"};
    const almanac::FixedClock nextYear({2027, 3, 1, 1}, {8, 0, 0});
    ASSERT_EQ(cli::RunCli(args, nextYear, out, err, kInProcess), 0);
    for (const std::string& uid : run.uids) {
        EXPECT_NE(out.str().find("UID:" + uid + "\r\n"), std::string::npos) << uid;
        EXPECT_NE(out.str().find("X-ALMIKO-ENTRY:" + uid.substr(0, uid.find('@')) + "\r\n"),
                  std::string::npos)
            << uid;
    }
}

// A line of exactly 1023 characters is one entry; a longer one is the entry of its first 1023,
// told once however many pieces it has.
TEST_F(IcsTest, LinesAtAndPastThePieceLimit) {
    const std::string text1010(1010, 'x');
    Write("ALMIKO.NIM", " 24.12.0000  " + text1010 + "\r\n 25.12.0000  " + text1010 + "yz\r\n" +
                            std::string(1023 * 100, 'w') + "\r\n 26.12.0000  Tapani\r\n");
    const Export run = RunIcs({"ics", "2027"});
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> expected = {
        "20271224 | " + text1010 + " | Nimip\u00e4iv\u00e4t",
        "20271225 | " + text1010 + " | Nimip\u00e4iv\u00e4t",
        "20271226 | Tapani | Nimip\u00e4iv\u00e4t",
    };
    EXPECT_EQ(run.events, expected);
    const std::string longLine =
        ": rivill\u00e4 on yli 1023 merkki\u00e4; vain niist\u00e4 ensimm\u00e4iset luettiin\n";
    EXPECT_EQ(run.err, "ALMIKO.NIM:2" + longLine +
                           "ALMIKO.NIM:3: rivill\u00e4 ei ole p\u00e4iv\u00e4yst\u00e4 eik\u00e4 "
                           "viikko- tai kuukausiavainta (katso almiko-cli check); merkint\u00e4 "
                           "j\u00e4tettiin pois\n"
                           "ALMIKO.NIM:3" +
                           longLine);
}

// The export is written as it is made, not held until the end: with standard output and error
// in one stream, the note about a line stands between the events of the lines around it.
TEST_F(IcsTest, WrittenAsMade) {
    Write("ALMIKO.MUI", " 24.12.0000  Ennen\r\nEi p\xE4iv\xE4\xE4\r\n 25.12.0000  J\xE4lkeen\r\n");
    std::ostringstream both;
    const std::vector<std::string> args = {"ics", "2027"};
    ASSERT_EQ(cli::RunCli(args, kClock, both, both, kInProcess), 0);
    const std::string text = both.str();
    const std::size_t before = text.find("SUMMARY:Ennen"), note = text.find("ALMIKO.MUI:2: ");
    const std::size_t after = text.find("SUMMARY:J\u00e4lkeen"), end = text.find("END:VCALENDAR");
    ASSERT_NE(note, std::string::npos) << text;
    EXPECT_LT(before, note) << text;
    EXPECT_LT(note, after) << text;
    EXPECT_LT(after, end) << text;
}

// After three notes of one cause in a file, the others are counted; lines past the piece limit
// are such a cause too.
TEST_F(IcsTest, ManyNotesOfOneCauseSummed) {
    Write("ALMIKO.MUI", "a\nb\nc\nd\ne\n 29.02.0000  Karkaus\n");
    std::string longLines;
    for (int i = 0; i < 5; ++i) longLines += " 24.12.0000  " + std::string(1100, 'x') + "\r\n";
    Write("ALMIKO.SAN", "f\n" + longLines);
    const Export run = RunIcs({"ics", "2027"});
    const std::string noDay =
        ": rivill\u00e4 ei ole p\u00e4iv\u00e4yst\u00e4 eik\u00e4 viikko- tai kuukausiavainta "
        "(katso almiko-cli check); merkint\u00e4 j\u00e4tettiin pois\n";
    const std::string longLine =
        ": rivill\u00e4 on yli 1023 merkki\u00e4; vain niist\u00e4 ensimm\u00e4iset luettiin\n";
    EXPECT_EQ(run.err, "ALMIKO.MUI:1" + noDay + "ALMIKO.MUI:2" + noDay + "ALMIKO.MUI:3" + noDay +
                           "ALMIKO.MUI:6: 29.02. ei ole vuonna 2027; merkint\u00e4 j\u00e4tettiin "
                           "pois\n"
                           "ALMIKO.MUI: samasta syyst\u00e4 j\u00e4tettiin pois viel\u00e4 2 "
                           "merkint\u00e4\u00e4\n"
                           "ALMIKO.SAN:1" +
                           noDay + "ALMIKO.SAN:2" + longLine + "ALMIKO.SAN:3" + longLine +
                           "ALMIKO.SAN:4" + longLine +
                           "ALMIKO.SAN: viel\u00e4 2 rivi\u00e4, joilla on yli 1023 merkki\u00e4; "
                           "niist\u00e4kin luettiin vain ensimm\u00e4iset\n");
}

// A day file the export cannot read is told, not left out without a word; the others are
// exported. Root reads past permission bits, so then the export runs as nobody.
TEST_F(IcsTest, AnUnreadableFileIsTold) {
    Write("ALMIKO.NIM", " 24.12.0000  Aatami\r\n");
    Write("ALMIKO.MUI", " 24.12.0000  Kinkku\r\n");
    ASSERT_EQ(::chmod("ALMIKO.NIM", 0), 0);
    ASSERT_EQ(::chmod(".", 0755), 0);
    ASSERT_EQ(::chmod("ALMIKO.MUI", 0644), 0);
    const auto [status, text] = RunAsNobody([](std::string& text) {
        const Export run = RunIcs({"ics", "2027"});
        text = run.err;
        for (const std::string& event : run.events) text += event + "\n";
        return run.status;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text,
              "almiko-cli ics: p\u00e4iv\u00e4tiedostoa ei voitu lukea, joten sen "
              "merkinn\u00e4t j\u00e4tettiin pois: " +
                  (Folder() / "ALMIKO.NIM").string() + ": " + platform::SystemErrorText(EACCES) +
                  "\n"
                  "20271224 | Kinkku | Muista\n");
}

// --files chooses the day files, by extension or name in any case, each once, in the order of
// the views; another name or an empty list is refused, and only ics takes the option.
TEST_F(IcsTest, FilesChosen) {
    WriteFixture();
    const auto categories = [](const Export& run) {
        std::vector<std::string> found;
        for (const std::string& event : run.events) {
            const std::string category = event.substr(event.rfind("| ") + 2);
            if (found.empty() || found.back() != category)
                found.push_back(category);
        }
        return found;
    };
    const std::vector<std::string> birthdaysAndReminders = {"Syntym\u00e4p\u00e4iv\u00e4t",
                                                            "Muista"};
    for (const char* list : {"MUI,SYN", "syn,ALMIKO.mui", "SYN,MUI,SYN"}) {
        const Export run = RunIcs({"ics", "--files", list, "2027"});
        EXPECT_EQ(run.status, 0) << list;
        EXPECT_EQ(categories(run), birthdaysAndReminders) << list;
    }
    EXPECT_EQ(categories(RunIcs({"--files=NIM", "ics"})),
              std::vector<std::string>{"Nimip\u00e4iv\u00e4t"});
    EXPECT_EQ(categories(RunIcs({"ics"})).size(), 4U);  // all five; ALMIKO.HIS is missing
    for (const char* list : {"", "MUI,", "MUI,XYZ", "MUISTA", ",SYN"}) {
        const Export run = RunIcs({"ics", "--files", list});
        EXPECT_EQ(run.status, 2) << list;
        EXPECT_TRUE(run.events.empty()) << list;
        EXPECT_NE(
            run.err.find("--files: p\u00e4iv\u00e4tiedosto on NIM, HIS, SYN, MUI, SAN tai JUH"),
            std::string::npos)
            << list;
    }
    // An empty name is told as one, not as nothing after the list.
    for (const char* list : {"", "MUI,", ",SYN"})
        EXPECT_NE(RunIcs({"ics", "--files", list}).err.find("JUH, ei tyhj\u00e4 nimi\n"),
                  std::string::npos)
            << list;
    EXPECT_NE(RunIcs({"ics", "--files", "MUI,XYZ"}).err.find("JUH, ei XYZ\n"), std::string::npos);
    EXPECT_EQ(RunIcs({"today", "--files", "MUI"}).status, 2);
}

// The holidays and flag days are events of their own category, first as in the views; by
// their extension they are chosen alone.
TEST_F(IcsTest, HolidaysComeFirstUnderTheirOwnCategory) {
    WriteFixture();
    const std::vector<std::string> five = RunIcs({"ics", "2027"}).events;
    Write("ALMIKO.JUH", " 06.12.0000  Itsen\xE4isyysp\xE4iv\xE4\r\n");
    std::vector<std::string> expected = {
        "20271206 | Itsen\u00e4isyysp\u00e4iv\u00e4 | Juhlap\u00e4iv\u00e4t"};
    EXPECT_EQ(RunIcs({"ics", "--files", "juh", "2027"}).events, expected);
    expected.insert(expected.end(), five.begin(), five.end());
    EXPECT_EQ(RunIcs({"ics", "2027"}).events, expected);
    EXPECT_EQ(RunIcs({"ics", "--files", "MUI,JUH", "2027"}).events.front(), expected.front());
}

// Copies are counted per text, however many other lines come between them (the counter's table
// grows many times over here).
TEST(CopyCounter, CountsEachTextsCopies) {
    calendar::CopyCounter counter;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 5000; ++i) {
            const std::string line = " 01.01.0000  " + std::to_string(i);
            ASSERT_EQ(counter.Next(line), round) << line;
        }
    }
    EXPECT_EQ(counter.Next(""), 0);
    EXPECT_EQ(counter.Next(""), 1);
}

// The first and the last year the export takes: every date of them written right, 31.12. of
// the last one ending on a day the calendar library still writes.
TEST_F(IcsTest, FirstAndLastYears) {
    Write("ALMIKO.NIM", " 01.01.0000  Alku\r\n 31.12.0000  Loppu\r\n 29.02.0000  Karkaus\r\n");
    Write("ALMIKO.MUI", " 00.00.VVV1  Maanantai\r\n 00.00.KK31  Kuun loppu\r\n");
    struct Case {
        const char* year;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"1583",
         {"15830101 | Alku | Nimip\u00e4iv\u00e4t", "15831231 | Loppu | Nimip\u00e4iv\u00e4t",
          "15830103 FREQ=WEEKLY;UNTIL=15831231;BYDAY=MO | Maanantai | Muista",
          "15830131 FREQ=MONTHLY;UNTIL=15831231;BYMONTHDAY=31 | Kuun loppu | Muista"}},
        {"2999",
         {"29990101 | Alku | Nimip\u00e4iv\u00e4t", "29991231 | Loppu | Nimip\u00e4iv\u00e4t",
          "29990107 FREQ=WEEKLY;UNTIL=29991231;BYDAY=MO | Maanantai | Muista",
          "29990131 FREQ=MONTHLY;UNTIL=29991231;BYMONTHDAY=31 | Kuun loppu | Muista"}},
    };
    for (const Case& c : cases) {
        const Export run = RunIcs({"ics", c.year});
        EXPECT_EQ(run.status, 0) << c.year;
        EXPECT_EQ(run.events, c.events) << c.year;
        EXPECT_EQ(run.err, "ALMIKO.NIM:3: 29.02. ei ole vuonna " + std::string(c.year) +
                               "; merkint\u00e4 j\u00e4tettiin pois\n");
    }
    std::ostringstream out, err;
    const std::vector<std::string> args = {"ics", "2999"};
    cli::RunCli(args, kClock, out, err, kInProcess);
    EXPECT_NE(out.str().find("DTEND;VALUE=DATE:30000101\r\n"), std::string::npos);
    EXPECT_EQ(out.str().find("00000000"), std::string::npos);
}

// Without a year, an entry of its own year repeats from it: the last year itself is taken, the
// one after it is not.
TEST_F(IcsTest, OwnYearUpToTheLast) {
    Write("ALMIKO.SYN", " 01.01.2999  Viimeinen\r\n 01.01.3000  Liian my\xF6h\xE4\xE4n\r\n");
    const Export run = RunIcs({"ics", "--files", "SYN"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.events,
              std::vector<std::string>(
                  {"29990101 FREQ=YEARLY | Viimeinen (2999) | Syntym\u00e4p\u00e4iv\u00e4t"}));
    EXPECT_EQ(run.err,
              "ALMIKO.SYN:2: vuosi on kalenterin viimeisen vuoden 2999 j\u00e4lkeen; "
              "merkint\u00e4 j\u00e4tettiin pois\n");
}

// Chosen files give the user's own lines of the almanac files: a line the shipped sample holds
// (in the user's copy as UTF-8 with LF, as the first start writes it) goes only when asked for.
TEST_F(IcsTest, TheAlmanacsOwnLinesOnlyWhenAskedFor) {
    Write("ALMIKO.SYN",
          " 24.12.1818  James Prescott Joule, englantilainen fyysikko.\n"
          " 24.12.1950  Mummo\n");
    const std::string mummo = "19501224 FREQ=YEARLY | Mummo (1950) | Syntym\u00e4p\u00e4iv\u00e4t";
    EXPECT_EQ(RunIcs({"ics", "--files", "SYN"}).events, std::vector<std::string>{mummo});
    const Export all = RunIcs({"ics", "--files", "SYN", "--with-almanac"});
    ASSERT_EQ(all.events.size(), 2u);
    EXPECT_EQ(all.events[1], mummo);
    // Without --files, the whole almanac as before.
    EXPECT_EQ(RunIcs({"ics"}).events.size(), 2u);
}

}  // namespace

namespace {

// Rules for days that move: in one year's export each of its days in that year; in the open one
// a yearly repeat per month a weekday rule's days reach, and Easter's dates as a list.
TEST_F(IcsTest, RulesForDaysThatMove) {
    Write("ALMIKO.MUI",
          " PAAS-02     Pitk\xE4perjantai\r\n"
          " 08.05>SU    \xC4itienp\xE4iv\xE4\r\n"
          " 31.10>LA    Pyh\xE4inp\xE4iv\xE4\r\n"
          " 28.12>SU    Vuodenvaihde\r\n"
          " 03.01<TO    Ennen vuodenvaihdetta\r\n");
    const Export year = RunIcs({"ics", "2027"});
    EXPECT_EQ(year.status, 0);
    EXPECT_EQ(year.err, "");
    const std::vector<std::string> inYear = {
        "20270326 | Pitk\u00e4perjantai | Muista",
        "20270509 | \u00c4itienp\u00e4iv\u00e4 | Muista",
        "20271106 | Pyh\u00e4inp\u00e4iv\u00e4 | Muista",
        // The Sunday from 28.12.2026 is 3.1.2027; the one from 28.12.2027 falls in 2028.
        "20270103 | Vuodenvaihde | Muista",
        // The last Thursday up to 3.1.2027 is 31.12.2026; up to 3.1.2028 it is 30.12.2027.
        "20271230 | Ennen vuodenvaihdetta | Muista",
    };
    EXPECT_EQ(year.events, inYear);

    const Export open = RunIcs({"ics"});
    EXPECT_EQ(open.status, 0);
    const std::vector<std::string> repeats = {
        "20260403 | Pitk\u00e4perjantai | Muista",
        std::string("20260510 FREQ=YEARLY;BYDAY=SU;BYMONTHDAY=8,9,10,11,12,13,14;BYMONTH=5 | ") +
            "\u00c4itienp\u00e4iv\u00e4 | Muista",
        std::string("20261031 FREQ=YEARLY;BYDAY=SA;BYMONTHDAY=31;BYMONTH=10 | "
                    "Pyh\u00e4inp\u00e4iv\u00e4 | ") +
            "Muista",
        std::string("20271106 FREQ=YEARLY;BYDAY=SA;BYMONTHDAY=1,2,3,4,5,6;BYMONTH=11 | ") +
            "Pyh\u00e4inp\u00e4iv\u00e4 | Muista",
        // 31.12.2028 is the first Sunday in December's part, 3.1.2027 the first in January's.
        "20281231 FREQ=YEARLY;BYDAY=SU;BYMONTHDAY=28,29,30,31;BYMONTH=12 | Vuodenvaihde | Muista",
        "20270103 FREQ=YEARLY;BYDAY=SU;BYMONTHDAY=1,2,3;BYMONTH=1 | Vuodenvaihde | Muista",
        "20260101 FREQ=YEARLY;BYDAY=TH;BYMONTHDAY=1,2,3;BYMONTH=1 | Ennen vuodenvaihdetta | Muista",
        std::string("20261231 FREQ=YEARLY;BYDAY=TH;BYMONTHDAY=28,29,30,31;BYMONTH=12 | Ennen "
                    "vuodenvaihdetta | ") +
            "Muista",
    };
    EXPECT_EQ(open.events, repeats);
    std::vector<std::string> uids = open.uids;
    std::sort(uids.begin(), uids.end());
    EXPECT_EQ(std::unique(uids.begin(), uids.end()), uids.end());
    // The list of Easter's dates: this year and the next twenty.
    const std::string& easterUid = open.uids.front();
    Write("ALMIKO.MUI", " PAAS-02     Pitk\xE4perjantai\r\n");
    EXPECT_EQ(RunIcs({"ics"}).uids.front(), easterUid);
}

}  // namespace
