// What import takes from a calendar file: the repeats a day-file line can hold, with their first
// year; everything else (a one-off, a date no calendar has, a repeat libical could not read)
// named with its reason and left out.
#include "calendar/import_parse.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Calendar(const std::string& events) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + events +
           "END:VCALENDAR\r\n";
}

std::string Event(const std::string& lines) {
    return "BEGIN:VEVENT\r\nUID:x\r\n" + lines + "END:VEVENT\r\n";
}

TEST(ImportParseTest, EachEventIsALineOrNamedWithItsReason) {
    struct Case {
        const char* lines;
        const char* line;    // the day-file line it gives, or nullptr
        const char* reason;  // what the skipped message says, for none
    } cases[] = {
        {"DTSTART;VALUE=DATE:20150620\r\nSUMMARY:Juhannus\r\nRRULE:FREQ=YEARLY\r\n",
         " 20.06.2015  Juhannus", nullptr},
        {"DTSTART;VALUE=DATE:19171206\r\nSUMMARY:Itsen\xC3\xA4isyys (1917)\r\n"
         "RRULE:FREQ=YEARLY\r\n",
         " 06.12.1917  Itsen\xC3\xA4isyys", nullptr},
        {"DTSTART;VALUE=DATE:20240229\r\nSUMMARY:Karkaus\r\nRRULE:FREQ=YEARLY\r\n",
         " 29.02.2024  Karkaus", nullptr},
        {"DTSTART;VALUE=DATE:00010101\r\nSUMMARY:Alku\r\nRRULE:FREQ=YEARLY\r\n",
         " 01.01.0001  Alku", nullptr},
        {"DTSTART;VALUE=DATE:20270104\r\nSUMMARY:Palaveri\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\n",
         " 00.00.VVV1  Palaveri", nullptr},
        {"DTSTART;VALUE=DATE:20270131\r\nSUMMARY:Vuokra\r\nRRULE:FREQ=MONTHLY\r\n",
         " 00.00.KK31  Vuokra", nullptr},
        // A day-file line repeats every year: a one-off cannot be one.
        {"DTSTART;VALUE=DATE:20270611\r\nDTEND;VALUE=DATE:20270612\r\nSUMMARY:Hammasl\r\n", nullptr,
         "\"Hammasl\": kertaluonteinen tapahtuma"},
        // Dates libical takes digit by digit though no calendar has them.
        {"DTSTART;VALUE=DATE:20270230\r\nSUMMARY:Helmi\r\nRRULE:FREQ=YEARLY\r\n", nullptr,
         "\"Helmi\": alkupäivää 30.02.2027 ei ole kalenterissa"},
        {"DTSTART;VALUE=DATE:20270229\r\nSUMMARY:Karkaus\r\nRRULE:FREQ=YEARLY\r\n", nullptr,
         "\"Karkaus\": alkupäivää 29.02.2027 ei ole kalenterissa"},
        {"DTSTART;VALUE=DATE:20271301\r\nSUMMARY:Kuu\r\nRRULE:FREQ=YEARLY\r\n", nullptr,
         "\"Kuu\": alkupäivää 01.13.2027 ei ole kalenterissa"},
        {"DTSTART;VALUE=DATE:00000101\r\nSUMMARY:Nolla\r\nRRULE:FREQ=YEARLY\r\n", nullptr,
         "\"Nolla\": alkupäivää 01.01.0000 ei ole kalenterissa"},
        // Repeats libical rejects: it drops the rule, which would leave a one-off.
        {"DTSTART;VALUE=DATE:20270105\r\nSUMMARY:Nollas\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=0\r\n",
         nullptr, "\"Nollas\": RRULE-rivi \"FREQ=MONTHLY;BYMONTHDAY=0\" ei ole kelvollinen"},
        {"DTSTART;VALUE=DATE:20270105\r\nSUMMARY:Miinus\r\nRRULE:FREQ=YEARLY;COUNT=-5\r\n", nullptr,
         "\"Miinus\": RRULE-rivi \"FREQ=YEARLY;COUNT=-5\" ei ole kelvollinen"},
        {"DTSTART;VALUE=DATE:20270105\r\nSUMMARY:Tyhj\r\nRRULE:FREQ=\r\n", nullptr,
         "\"Tyhj\": RRULE-rivi \"FREQ=\" ei ole kelvollinen"},
        {"DTSTART:20270301T090000Z\r\nSUMMARY:Kokous\r\nRRULE:FREQ=YEARLY\r\n", nullptr,
         "\"Kokous\": kellonaika"},
        {"DTSTART;VALUE=DATE:20270301\r\nSUMMARY:Joka toinen\r\nRRULE:FREQ=WEEKLY;INTERVAL=2\r\n",
         nullptr, "\"Joka toinen\": toistoa"},
    };
    for (const Case& c : cases) {
        const auto found = calendar::ReadImportFile(Calendar(Event(c.lines)));
        ASSERT_TRUE(found) << c.lines;
        if (c.line != nullptr) {
            ASSERT_EQ(found->entries.size(), 1u) << c.lines;
            EXPECT_EQ(calendar::DayLineOf(found->entries[0]), c.line) << c.lines;
            EXPECT_TRUE(found->skipped.empty()) << c.lines << found->skipped[0];
        } else {
            EXPECT_TRUE(found->entries.empty()) << c.lines;
            ASSERT_EQ(found->skipped.size(), 1u) << c.lines;
            EXPECT_TRUE(found->skipped[0].starts_with(c.reason))
                << c.lines << "\n  expected " << c.reason << "\n  got " << found->skipped[0];
        }
    }
}

TEST(ImportParseTest, ContactsWithoutFormattedNameGiveTheirPartsName) {
    const auto found = calendar::ReadImportFile(
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Virtanen;Liisa;;;\r\nBDAY:19800315\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN:;;;;\r\nBDAY:19800316\r\nEND:VCARD\r\n");
    ASSERT_TRUE(found);
    ASSERT_EQ(found->entries.size(), 1u);
    EXPECT_EQ(found->entries[0].file, almanac::DayFileKind::Birthdays);
    EXPECT_EQ(calendar::DayLineOf(found->entries[0]), " 15.03.1980  Liisa Virtanen");
    ASSERT_EQ(found->skipped.size(), 1u);
    EXPECT_EQ(found->skipped[0], "yhteystieto ilman nimeä (FN, N), syntymäpäivä \"19800316\"");
    EXPECT_FALSE(calendar::ReadImportFile("ei kalenteri\n"));
}

TEST(ImportParseTest, LongLinesAreFoldedWithoutChangingWhatIsRead) {
    EXPECT_EQ(calendar::FoldedLongLines("abcdefg\r\nhi\nabcd", 3),
              "abc\r\n def\r\n g\r\nhi\nabc\r\n d");
    // A fold before a line's CR leaves the CR LF that ends it after unfolding.
    EXPECT_EQ(calendar::FoldedLongLines("abc\r\n", 3), "abc\r\n \r\n");
    EXPECT_EQ(calendar::FoldedLongLines("abc\r\n", 4), "abc\r\n");
    // One line of a megabyte: its event is read as it stands.
    const std::string description(1 << 20, 'x');
    const auto found = calendar::ReadImportFile(Calendar(
        Event("DESCRIPTION:" + description + "\r\nDTSTART;VALUE=DATE:20270501\r\nSUMMARY:Vappu " +
              std::string(3000, 'y') + "\r\nRRULE:FREQ=YEARLY\r\n")));
    ASSERT_TRUE(found);
    ASSERT_EQ(found->entries.size(), 1u);
    EXPECT_EQ(found->entries[0].text, "Vappu " + std::string(3000, 'y'));
}

}  // namespace
