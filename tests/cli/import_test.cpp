// almiko-cli import, in-process: contacts' birthdays and calendars' all-day events as day-file
// lines, added once, in the day file's own encoding and line ends; what cannot be a line is named
// and left out; the files' own lines never change.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
    static CliOutcome ImportTo(const std::string& to, const std::string& file) {
        return RunCliAt({"-d", ".", "import", "--to", to, file}, kClock);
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
    EXPECT_EQ(second.out, "ei lisättävää: päivätiedostoissa on jo jokainen rivi\n");
    EXPECT_EQ(Read("ALMIKO.SYN"), imported);

    // A birthday whose year was corrected in the phone (or first had none) is the same line.
    Write("ALMIKO.SYN",
          " 15.03.1981  Liisa Virtanen, os. Pitk\xE4nen\r\n 15.03.1975  Matti "
          "Meik\xE4l\xE4inen\r\n 02.01.1975  Kalle Virtanen\r\n");
    const CliOutcome corrected = Import("kontaktit.vcf");
    EXPECT_EQ(corrected.status, 0);
    EXPECT_EQ(Read("ALMIKO.SYN"),
              " 15.03.1981  Liisa Virtanen, os. Pitk\xE4nen\r\n 15.03.1975  Matti "
              "Meik\xE4l\xE4inen\r\n 02.01.1975  Kalle Virtanen\r\n"
              " 02.01.1975  Kalle\r\n 04.07.0000  Vuodeton\r\n");
    EXPECT_NE(corrected.err.find("ohitettiin \" 15.03.1980  Liisa Virtanen, os. Pitkänen\": "
                                 "ALMIKO.SYN on jo rivinä \" 15.03.1981  Liisa Virtanen, os. "
                                 "Pitkänen\"\n"),
              std::string::npos)
        << corrected.err;
    EXPECT_NE(corrected.err.find("\" 15.03.0000  Matti Meikäläinen\": ALMIKO.SYN on jo rivinä"),
              std::string::npos)
        << corrected.err;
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
              "ALMIKO.MUI:  01.05.2027  Vappu\n"
              "ALMIKO.MUI:  00.00.VVV1  Viikkopalaveri\n"
              "ALMIKO.MUI:  00.00.KK 5  Vuokra\n"
              "ALMIKO.MUI:  06.12.1917  Itsenäisyys\n");
    EXPECT_FALSE(std::filesystem::exists("ALMIKO.MUI"));
    EXPECT_NE(dry.err.find("\"Hammaslääkäri\": kertaluonteinen tapahtuma"), std::string::npos)
        << dry.err;
    EXPECT_NE(dry.err.find("\"Kokous\": kellonaika"), std::string::npos) << dry.err;
    EXPECT_NE(dry.err.find("\"Joka toinen\": toistoa"), std::string::npos) << dry.err;
    EXPECT_NE(dry.err.find("\"Loma\": usean päivän tapahtuma"), std::string::npos) << dry.err;

    EXPECT_EQ(Import("kalenteri.ics").status, 0);
    EXPECT_EQ(Read("ALMIKO.MUI"),
              " 01.05.2027  Vappu\n 00.00.VVV1  Viikkopalaveri\n 00.00.KK 5  Vuokra\n"
              " 06.12.1917  Itsen\xC3\xA4isyys\n");
    EXPECT_EQ(Read("ALMIKO.SYN"), " 15.03.1980  Liisa\n");
    const CliOutcome again = Import("kalenteri.ics");
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, "ei lisättävää: päivätiedostoissa on jo jokainen rivi\n");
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

    // After a Ctrl-Z nothing is read: a text there would never show, and new lines go before
    // a Ctrl-Z that only line ends follow.
    ::chmod("ALMIKO.SYN", 0644);
    Write("vuodeton.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ari\r\nBDAY:--0102\r\nEND:VCARD\r\n");
    struct CtrlZ {
        const char* before;
        const char* after;  // nullptr: refused, the file as it was
    } ctrlZ[] = {
        {" 24.12.1943  Tarja Halonen\r\n\x1A",
         " 24.12.1943  Tarja Halonen\r\n 02.01.0000  Ari\r\n\x1A"},
        {" 24.12.1943  Tarja Halonen\x1A\r\n\r\n",
         " 24.12.1943  Tarja Halonen\r\n 02.01.0000  Ari\r\n\x1A\r\n\r\n"},
        {"\x1A", " 02.01.0000  Ari\n\x1A"},
        {" 24.12.1943  Tarja Halonen\r\n\x1A\r\n 01.01.0000  Piilossa\r\n", nullptr},
        {" 24.12.1943  Tarja Halonen\r\n\x1A\x1A", nullptr},
    };
    for (const CtrlZ& c : ctrlZ) {
        Write("ALMIKO.SYN", c.before);
        const CliOutcome outcome = Import("vuodeton.vcf");
        EXPECT_EQ(outcome.status, c.after != nullptr ? 0 : 1) << c.before << outcome.err;
        EXPECT_EQ(Read("ALMIKO.SYN"), c.after != nullptr ? c.after : c.before) << c.before;
    }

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

// A name-day calendar from a phone: yearly events started in whatever year the calendar was
// made, one for each day or one for each name; the chosen file gets one line a day with the
// day's new names, no year, in its encoding and line ends, and its rule lines stay as they are.
TEST_F(ImportTest, ToPutsTheLinesInTheChosenDayFile) {
    const auto event = [](const char* date, const char* summary) {
        return std::string("BEGIN:VEVENT\r\nUID:") + date + summary +
               "\r\nDTSTART;VALUE=DATE:" + date + "\r\nSUMMARY:" + summary +
               "\r\nRRULE:FREQ=YEARLY\r\nEND:VEVENT\r\n";
    };
    Write("nimipaivat.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" +
                                event("20150116", "Aino") + event("20150116", "Aini") +
                                event("20150119", "Heikki\\, Henrik") +
                                event("20150413", "Ty\xC3\xB6n\xC3\xA4") +
                                event("20150120", "Henna\\, Henni") + "END:VCALENDAR\r\n");
    const std::string names =
        " 19.01.0000  Heikki, Henrik\r\n"
        " 20.01.0000  Henni\r\n"
        " PAAS-02     Pitk\xE4perjantai.\r\n"
        " 08.05>SU    \xC4itienp\xE4iv\xE4.\r\n";
    Write("ALMIKO.NIM", names);
    const CliOutcome first = ImportTo("nim", "nimipaivat.ics");
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "ALMIKO.NIM: lisättiin 3 riviä\n");
    const std::string imported =
        names + " 16.01.0000  Aino, Aini\r\n 13.04.0000  Ty\xF6n\xE4\r\n 20.01.0000  Henna\r\n";
    EXPECT_EQ(Read("ALMIKO.NIM"), imported);
    EXPECT_FALSE(std::filesystem::exists("ALMIKO.MUI"));
    const CliOutcome again = ImportTo("ALMIKO.NIM", "nimipaivat.ics");
    EXPECT_EQ(again.out, "ei lisättävää: päivätiedostoissa on jo jokainen rivi\n");
    EXPECT_EQ(Read("ALMIKO.NIM"), imported);

    // Into another file, the yearly lines keep their first year; birthdays of a contacts file
    // go where --to says too.
    Write("ALMIKO.MUI", " PAAS+00     P\xE4\xE4si\xE4isp\xE4iv\xE4.\r\n");
    EXPECT_EQ(ImportTo("MUI", "nimipaivat.ics").status, 0);
    EXPECT_EQ(Read("ALMIKO.MUI"),
              " PAAS+00     P\xE4\xE4si\xE4isp\xE4iv\xE4.\r\n"
              " 16.01.2015  Aino\r\n 16.01.2015  Aini\r\n 19.01.2015  Heikki, Henrik\r\n"
              " 13.04.2015  Ty\xF6n\xE4\r\n 20.01.2015  Henna, Henni\r\n");
    Write("kontaktit.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ari\r\nBDAY:--0102\r\nEND:VCARD\r\n");
    EXPECT_EQ(ImportTo("his", "kontaktit.vcf").status, 0);
    EXPECT_EQ(Read("ALMIKO.HIS"), " 02.01.0000  Ari\n");
    EXPECT_FALSE(std::filesystem::exists("ALMIKO.SYN"));

    const CliOutcome unknown = ImportTo("JUHLA", "kontaktit.vcf");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("--to: päivätiedosto on NIM, HIS, SYN, MUI, SAN tai JUH, ei JUHLA"),
              std::string::npos)
        << unknown.err;
}

// A day file that is a link is written only when it leads to the user's own regular file inside
// the user's home folder, as the settings file is: a link planted to another file is refused.
TEST_F(ImportTest, ALinkedDayFileIsWrittenOnlyWhenItIsTheUsersOwn) {
    const char* home = ::getenv("HOME");
    const std::string previousHome = home != nullptr ? home : "";
    std::filesystem::create_directories("koti/almiko");
    ::setenv("HOME", (Folder() / "koti").c_str(), 1);
    Write("kontaktit.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ari\r\nBDAY:--0102\r\nEND:VCARD\r\n");
    const std::string old = " 24.12.1943  Tarja Halonen\n";
    struct Case {
        const char* target;  // where ALMIKO.SYN leads
        bool followed;
    } cases[] = {
        {"koti/almiko/syntymat.txt", true},
        {"ulkona.txt", false},               // outside the home folder
        {"koti/almiko/puuttuu.txt", false},  // dangling: nothing is made there
        {"koti/almiko/toisen.txt", false},   // another user's (as root only)
    };
    for (const Case& c : cases) {
        const std::string target = (Folder() / c.target).string();
        std::filesystem::remove("ALMIKO.SYN");
        std::filesystem::remove(target);
        if (std::string(c.target) != "koti/almiko/puuttuu.txt")
            Write(target.c_str(), old);
        if (std::string(c.target) == "koti/almiko/toisen.txt") {
            if (::geteuid() != 0)
                continue;
            ASSERT_EQ(::chown(target.c_str(), 4321, 4321), 0);
        }
        std::filesystem::create_symlink(target, "ALMIKO.SYN");
        const CliOutcome outcome = Import("kontaktit.vcf");
        EXPECT_EQ(outcome.status, c.followed ? 0 : 1) << c.target << outcome.err;
        if (c.followed) {
            EXPECT_EQ(Read(target.c_str()), old + " 02.01.0000  Ari\n") << c.target;
        } else {
            EXPECT_NE(outcome.err.find("ALMIKO.SYN: linkki, jota ei seurata"), std::string::npos)
                << c.target << outcome.err;
            EXPECT_EQ(std::filesystem::exists(target) ? Read(target.c_str()) : "(none)",
                      std::string(c.target) == "koti/almiko/puuttuu.txt" ? "(none)" : old)
                << c.target;
        }
        EXPECT_TRUE(std::filesystem::is_symlink("ALMIKO.SYN"));
    }
    ::setenv("HOME", previousHome.c_str(), 1);
}

// On a full disk the new lines go in whole or not at all: a block the disk cannot take is cut
// back, so that no cut line is left, and the command says that nothing was added.
TEST_F(ImportTest, AFullDiskLeavesTheDayFileAsItWas) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a small file system of its own needs root (mount -t tmpfs)";
    std::filesystem::create_directory("pieni");
    ASSERT_EQ(::mount("tmpfs", "pieni", "tmpfs", 0, "size=8k"), 0) << std::strerror(errno);
    struct Unmount {
        ~Unmount() { ::umount("pieni"); }
    } unmount;
    std::string contacts;
    for (int i = 0; i < 300; ++i) {
        contacts += "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Henkil\xC3\xB6 numero " + std::to_string(i) +
                    "\r\nBDAY:--0102\r\nEND:VCARD\r\n";
    }
    Write("kontaktit.vcf", contacts);
    const std::string old = " 24.12.1943  Tarja Halonen\n";
    Write("pieni/ALMIKO.SYN", old);
    Write("pieni/tayte", std::string(4096, 'x'));  // the other page of the eight kilobytes
    const CliOutcome full = RunCliAt({"-d", "pieni", "import", "kontaktit.vcf"}, kClock);
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("ALMIKO.SYN: tiedostoon ei voitu kirjoittaa ("), std::string::npos)
        << full.err;
    EXPECT_NE(full.err.find("); sen rivejä ei lisätty\n"), std::string::npos) << full.err;
    EXPECT_EQ(full.out, "");
    EXPECT_EQ(Read("pieni/ALMIKO.SYN"), old);
    // A new file that the disk cannot take is not left behind either.
    std::filesystem::remove("pieni/ALMIKO.SYN");
    Write("pieni/tayte2", std::string(4000, 'x'));
    EXPECT_EQ(RunCliAt({"-d", "pieni", "import", "kontaktit.vcf"}, kClock).status, 1);
    EXPECT_FALSE(std::filesystem::exists("pieni/ALMIKO.SYN"));
}

}  // namespace
