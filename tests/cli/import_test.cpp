// almiko-cli import, in-process: contacts' birthdays and calendars' all-day events as day-file
// lines, added once, in the day file's own encoding and line ends; what cannot be a line is named
// and left out; the files' own lines never change.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calendar/vcard.h"
#include "tests/cli/day_folder.h"
#include "tests/cli/run_cli.h"

namespace {

const almanac::FixedClock kClock({2027, 1, 2, 6}, {12, 0, 0});

std::string Read(const char* name) {
    std::ifstream file(name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

class ImportTest : public DayFolderTest {
  protected:
    static CliOutcome Import(const std::string& file, bool dryRun = false) {
        std::vector<std::string> args = {"-d", ".", "import", file};
        if (dryRun)
            args.insert(args.begin() + 2, "--dry-run");
        return RunCliAt(args, kClock);
    }
};

// The shapes phones and mail programs write: 3.0 and 4.0, with and without a year, folded and
// escaped names, a group prefix, Apple's year that stands for none.
constexpr const char* kContacts =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "N:Meik\xC3\xA4l\xC3\xA4inen;Matti;;;\r\n"
    "FN:Matti Meik\xC3\xA4l\xC3\xA4inen\r\n"
    "BDAY:--0315\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\n"
    "VERSION:4.0\r\n"
    "FN:Liisa\r\n"
    "  Virtanen\\, os. Pitk\xC3\xA4nen\r\n"
    "BDAY;VALUE=date:1980-03-15\r\n"
    "END:VCARD\r\n"
    "begin:vcard\n"
    "version:3.0\n"
    "item1.fn:Kalle\n"
    "bday:19750102T000000Z\n"
    "end:vcard\n"
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "FN:Vuodeton\r\n"
    "BDAY;X-APPLE-OMIT-YEAR=1604:1604-07-04\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\n"
    "VERSION:4.0\r\n"
    "FN:Ei Syntym\xC3\xA4p\xC3\xA4iv\xC3\xA4\xC3\xA4\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\n"
    "VERSION:4.0\r\n"
    "FN:Kes\xC3\xA4ll\xC3\xA4\r\n"
    "BDAY;VALUE=text:kes\xC3\xA4ll\xC3\xA4\r\n"
    "END:VCARD\r\n";

TEST_F(ImportTest, BirthdaysOfAContactsFileGoToTheBirthdaysOnce) {
    Write("ALMIKO.SYN", " 24.12.1943  Tarja Halonen\r\n 01.01.1950  M\xE4kinen\r\n");
    Write("kontaktit.vcf", kContacts);
    const CliOutcome first = Import("kontaktit.vcf");
    EXPECT_EQ(first.status, 0) << first.err;
    // The file was Windows-1252 with CR LF: so are the new lines.
    EXPECT_EQ(Read("ALMIKO.SYN"),
              " 24.12.1943  Tarja Halonen\r\n 01.01.1950  M\xE4kinen\r\n"
              " 15.03.0000  Matti Meik\xE4l\xE4inen\r\n"
              " 15.03.1980  Liisa Virtanen, os. Pitk\xE4nen\r\n"
              " 02.01.1975  Kalle\r\n"
              " 04.07.0000  Vuodeton\r\n");
    EXPECT_EQ(first.out, "ALMIKO.SYN: lisättiin 4 riviä\n");
    // The contact without a birthday is counted, the one whose birthday is no date named.
    EXPECT_NE(first.err.find("1 yhteystiedolla ei ole syntymäpäivää"), std::string::npos)
        << first.err;
    EXPECT_NE(first.err.find("\"Kesällä\": syntymäpäivä \"kesällä\" ei ole päiväys"),
              std::string::npos)
        << first.err;
    EXPECT_FALSE(std::filesystem::exists("ALMIKO.MUI"));

    const std::string imported = Read("ALMIKO.SYN");
    const CliOutcome second = Import("kontaktit.vcf");
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(Read("ALMIKO.SYN"), imported);
}

TEST_F(ImportTest, NewLinesFollowTheFilesOwnEncodingAndLineEnds) {
    Write("kontaktit.vcf", kContacts);
    struct Case {
        const char* before;
        const char* after;  // what follows the old bytes
    } cases[] = {
        // UTF-8 with LF, its last line still open: the line end comes first.
        {" 01.01.0000  Uusi vuosi \xC3\xA4\n 02.02.0000  Toinen",
         "\n 15.03.0000  Matti Meik\xC3\xA4l\xC3\xA4inen\n"},
        // ASCII alone reads the same in UTF-8: the new lines are UTF-8.
        {" 01.01.0000  Uusi vuosi\r\n", " 15.03.0000  Matti Meik\xC3\xA4l\xC3\xA4inen\r\n"},
        // No file yet: UTF-8 and LF.
        {nullptr, " 15.03.0000  Matti Meik\xC3\xA4l\xC3\xA4inen\n"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("ALMIKO.SYN");
        if (c.before != nullptr)
            Write("ALMIKO.SYN", c.before);
        ASSERT_EQ(Import("kontaktit.vcf").status, 0);
        const std::string before = c.before != nullptr ? c.before : "";
        const std::string bytes = Read("ALMIKO.SYN");
        EXPECT_EQ(bytes.substr(0, before.size()), before);
        EXPECT_EQ(bytes.substr(before.size(), std::string(c.after).size()), c.after)
            << (c.before ? c.before : "(none)");
    }
}

TEST_F(ImportTest, AllDayEventsBecomeRemindersAndTimedOnesAreNamed) {
    Write("kalenteri.ics",
          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
          "BEGIN:VEVENT\r\nUID:1\r\nDTSTART;VALUE=DATE:20270501\r\nSUMMARY:Vappu\r\n"
          "RRULE:FREQ=YEARLY\r\nEND:VEVENT\r\n"
          "BEGIN:VEVENT\r\nUID:2\r\nDTSTART;VALUE=DATE:20270104\r\nSUMMARY:Viikkopalaveri\r\n"
          "RRULE:FREQ=WEEKLY;BYDAY=MO\r\nEND:VEVENT\r\n"
          "BEGIN:VEVENT\r\nUID:3\r\nDTSTART;VALUE=DATE:20270105\r\nSUMMARY:Vuokra\r\n"
          "RRULE:FREQ=MONTHLY\r\nEND:VEVENT\r\n"
          "BEGIN:VEVENT\r\nUID:4\r\nDTSTART;VALUE=DATE:20270611\r\nDTEND;VALUE=DATE:20270612\r\n"
          "SUMMARY:Hammasl\xC3\xA4\xC3\xA4k\xC3\xA4ri\r\nEND:VEVENT\r\n"
          "BEGIN:VEVENT\r\nUID:5\r\nDTSTART:20270301T090000Z\r\nSUMMARY:Kokous\r\nEND:VEVENT\r\n"
          "BEGIN:VEVENT\r\nUID:6\r\nDTSTART;VALUE=DATE:20270301\r\nSUMMARY:Joka toinen\r\n"
          "RRULE:FREQ=WEEKLY;INTERVAL=2\r\nEND:VEVENT\r\n"
          "BEGIN:VEVENT\r\nUID:7\r\nDTSTART;VALUE=DATE:19171206\r\nSUMMARY:Itsen\xC3\xA4isyys "
          "(1917)\r\nRRULE:FREQ=YEARLY\r\nEND:VEVENT\r\n"
          "BEGIN:VEVENT\r\nUID:8\r\nDTSTART;VALUE=DATE:19800315\r\nSUMMARY:Liisa\r\n"
          "CATEGORIES:BIRTHDAY\r\nRRULE:FREQ=YEARLY\r\nEND:VEVENT\r\n"
          "BEGIN:VEVENT\r\nUID:9\r\nDTSTART;VALUE=DATE:20270801\r\nDTEND;VALUE=DATE:20270805\r\n"
          "SUMMARY:Loma\r\nEND:VEVENT\r\n"
          "END:VCALENDAR\r\n");
    const CliOutcome dry = Import("kalenteri.ics", true);
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.out,
              "ALMIKO.SYN:  15.03.1980  Liisa\n"
              "ALMIKO.MUI:  01.05.0000  Vappu\n"
              "ALMIKO.MUI:  00.00.VVV1  Viikkopalaveri\n"
              "ALMIKO.MUI:  00.00.KK 5  Vuokra\n"
              "ALMIKO.MUI:  11.06.2027  Hammaslääkäri\n"
              "ALMIKO.MUI:  06.12.1917  Itsenäisyys\n");
    EXPECT_FALSE(std::filesystem::exists("ALMIKO.MUI"));
    EXPECT_NE(dry.err.find("\"Kokous\": kellonaika"), std::string::npos) << dry.err;
    EXPECT_NE(dry.err.find("\"Joka toinen\": toistoa"), std::string::npos) << dry.err;
    EXPECT_NE(dry.err.find("\"Loma\": usean päivän tapahtuma"), std::string::npos) << dry.err;

    EXPECT_EQ(Import("kalenteri.ics").status, 0);
    EXPECT_EQ(Read("ALMIKO.MUI"),
              " 01.05.0000  Vappu\n 00.00.VVV1  Viikkopalaveri\n 00.00.KK 5  Vuokra\n"
              " 11.06.2027  Hammasl\xC3\xA4\xC3\xA4k\xC3\xA4ri\n 06.12.1917  Itsen\xC3\xA4isyys\n");
    EXPECT_EQ(Read("ALMIKO.SYN"), " 15.03.1980  Liisa\n");
    const CliOutcome again = Import("kalenteri.ics");
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, "");
}

TEST_F(ImportTest, AFileThatCannotTakeTheLinesStaysAsItWas) {
    Write("kontaktit.vcf", kContacts);
    Write("ALMIKO.SYN", " 24.12.1943  Tarja Halonen\r\n");
    ASSERT_EQ(::chmod("ALMIKO.SYN", 0444), 0);
    const CliOutcome readOnly = Import("kontaktit.vcf");
    EXPECT_EQ(readOnly.status, 1);
    EXPECT_NE(readOnly.err.find("ALMIKO.SYN on kirjoitussuojattu; mitään ei lisätty"),
              std::string::npos)
        << readOnly.err;
    EXPECT_EQ(Read("ALMIKO.SYN"), " 24.12.1943  Tarja Halonen\r\n");

    // After a Ctrl-Z nothing is read: a line there would never show.
    ::chmod("ALMIKO.SYN", 0644);
    Write("ALMIKO.SYN", " 24.12.1943  Tarja Halonen\r\n\x1A");
    EXPECT_EQ(Import("kontaktit.vcf").status, 1);
    EXPECT_EQ(Read("ALMIKO.SYN"), " 24.12.1943  Tarja Halonen\r\n\x1A");

    // A name the code page lacks cannot go to a Windows-1252 file; the others still do.
    Write("ALMIKO.SYN", " 24.12.1943  Tarja Hal\xF6nen\r\n");
    Write("kreikka.vcf",
          "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:\xCE\x91\xCE\xBB\xCE\xAD\xCE\xBE\xCE\xB7\r\n"
          "BDAY:--0101\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ari\r\nBDAY:--0102\r\n"
          "END:VCARD\r\n");
    const CliOutcome greek = Import("kreikka.vcf");
    EXPECT_EQ(greek.status, 0);
    EXPECT_NE(greek.err.find("ALMIKO.SYN on Windows-1252-tiedosto"), std::string::npos)
        << greek.err;
    EXPECT_EQ(Read("ALMIKO.SYN"), " 24.12.1943  Tarja Hal\xF6nen\r\n 02.01.0000  Ari\r\n");

    Write("muistio.txt", "ei kalenteri\n");
    EXPECT_EQ(Import("muistio.txt").status, 2);
    EXPECT_EQ(Import("puuttuu.vcf").status, 1);
    std::filesystem::create_directory("kansio.vcf");
    const CliOutcome folder = Import("kansio.vcf");
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.err.find("kansio.vcf: ei ole tavallinen tiedosto"), std::string::npos)
        << folder.err;
}

TEST(VCardTest, BirthdayValues) {
    struct Case {
        const char* value;
        int omitYear;
        bool read;
        int year, month, day;
    } cases[] = {
        {"1980-03-15", -1, true, 1980, 3, 15},
        {"19800315", -1, true, 1980, 3, 15},
        {"--0315", -1, true, 0, 3, 15},
        {"--03-15", -1, true, 0, 3, 15},
        {"1980-03-15T12:00:00Z", -1, true, 1980, 3, 15},
        {"1604-03-15", 1604, true, 0, 3, 15},
        {"--0229", -1, true, 0, 2, 29},
        {"1981-02-29", -1, false, 0, 0, 0},
        {"1980-02-30", -1, false, 0, 0, 0},
        {"--1301", -1, false, 0, 0, 0},
        {"--0300", -1, false, 0, 0, 0},
        {"1980-03", -1, false, 0, 0, 0},
        {"--03", -1, false, 0, 0, 0},
        {"198a-03-15", -1, false, 0, 0, 0},
        {"+980-03-15", -1, false, 0, 0, 0},
        {"", -1, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        calendar::Birthday date;
        const bool read = calendar::ReadBirthday(c.value, c.omitYear, date);
        EXPECT_EQ(read, c.read) << c.value;
        if (read && c.read) {
            EXPECT_EQ(date.year, c.year) << c.value;
            EXPECT_EQ(date.month, c.month) << c.value;
            EXPECT_EQ(date.day, c.day) << c.value;
        }
    }
}

TEST(VCardTest, FoldsAndEscapes) {
    EXPECT_EQ(calendar::Unfolded("FN:Aa\r\n bb\n\tcc\r\nN:x"), "FN:Aabbcc\r\nN:x");
    EXPECT_EQ(calendar::Unfolded("FN:Aa\r\n  bb"), "FN:Aa bb");
    EXPECT_EQ(calendar::Unescaped("a\\,b\\;c\\\\d\\ne\\Nf"), "a,b;c\\d\ne\nf");
    // A parameter's quoted value may hold ':' and ';'; the first FN counts.
    const std::vector<calendar::Contact> contacts = calendar::ReadVCards(
        "BEGIN:VCARD\nFN;X-NOTE=\"a:b;c\":Oikea\nFN:Toinen\nBDAY:--1224\nEND:VCARD\n"
        "FN:Kortin ulkopuolella\nBDAY:--0101\n");
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts[0].name, "Oikea");
    EXPECT_TRUE(contacts[0].dateRead);
    EXPECT_EQ(contacts[0].date.day, 24);
}

TEST(VCardTest, QuotedPrintableNamesOfVersion21) {
    // Older phones write vCard 2.1: a name beyond ASCII quoted-printable, long ones broken with
    // a soft line break ('=' at the end), in UTF-8 or in the Windows code page.
    const std::vector<calendar::Contact> contacts = calendar::ReadVCards(
        "BEGIN:VCARD\r\nVERSION:2.1\r\n"
        "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Virtanen;=C3=84iti\r\n"
        "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C3=84iti=20Vir=\r\ntanen=3D=\r\n=C3=A4\r\n"
        "BDAY:19520822\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:2.1\r\n"
        "FN;CHARSET=ISO-8859-1;QUOTED-PRINTABLE:J=E4rvi=\r\nnen\r\n"
        "BDAY:--0315\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Kaksi=3D yksi\r\nBDAY:--0101\r\nEND:VCARD\r\n");
    ASSERT_EQ(contacts.size(), 3u);
    EXPECT_EQ(contacts[0].name, "\xC3\x84iti Virtanen=\xC3\xA4");
    EXPECT_TRUE(contacts[0].dateRead);
    EXPECT_EQ(contacts[1].name, "J\xC3\xA4rvinen");
    EXPECT_TRUE(contacts[1].dateRead);
    // Without the encoding the '=' is the name's own.
    EXPECT_EQ(contacts[2].name, "Kaksi=3D yksi");
}

}  // namespace
