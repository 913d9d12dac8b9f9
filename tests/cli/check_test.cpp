// almiko-cli check, in-process: each faulty line of a small day file and what the check says.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "almanac/daycheck.h"
#include "cli/cli.h"
#include "tests/cli/day_folder.h"
#include "tests/cli/run_cli.h"

namespace {

using namespace std::string_literals;

const almanac::FixedClock kClock({2026, 12, 22, 2}, {8, 0, 0});

struct Outcome {
    int status;
    std::string out;
};

Outcome Check() {
    std::ostringstream out, err;
    const std::vector<std::string> args = {"check"};
    const int status = cli::RunCli(args, kClock, out, err);
    EXPECT_EQ(err.str(), "");
    return {status, out.str()};
}

class CheckTest : public DayFolderTest {};

const std::string kOutOfPlace = "p\u00e4iv\u00e4ys pp.kk. ei ole rivin 2.\u20137. merkkin\u00e4";
const std::string kYearField =
    "p\u00e4iv\u00e4yksen j\u00e4lkeen pit\u00e4\u00e4 olla vuosi (nelj\u00e4 numeroa tai 0000), "
    "viikkoavain VVVd tai kuukausiavain KKdd";
const std::string kBareCr =
    "rivinvaihtona on pelkk\u00e4 CR, jonka n\u00e4kym\u00e4t ohittavat: rivit n\u00e4kyv\u00e4t "
    "yhten\u00e4 rivin\u00e4";
const std::string kAfterNul =
    "NUL-merkki katkaisee rivin: sen j\u00e4lkeist\u00e4 teksti\u00e4 ei n\u00e4ytet\u00e4 "
    "eik\u00e4 "
    "etsit\u00e4";
const std::string kTwoBlanks =
    "p\u00e4iv\u00e4yksen ja tekstin v\u00e4liss\u00e4 pit\u00e4\u00e4 olla kaksi "
    "v\u00e4lily\u00f6nti\u00e4";

const std::string kEasterForm =
    "p\u00e4\u00e4si\u00e4iss\u00e4\u00e4nt\u00f6 on PAAS+NN tai PAAS-NN, NN kaksi numeroa "
    "00\u201363 (PAAS-02 on pitk\u00e4perjantai, PAAS+39 helatorstai)";
const std::string kWeekdayForm =
    "viikonp\u00e4iv\u00e4s\u00e4\u00e4nt\u00f6 on pp.kk>VP (VP pp.kk. tai sen j\u00e4lkeen) tai "
    "pp.kk<VP (VP pp.kk. tai sit\u00e4 ennen), VP jokin n\u00e4ist\u00e4: SU MA TI KE TO PE LA "
    "(08.05>SU on \u00e4itienp\u00e4iv\u00e4)";
const std::string kRuleDate =
    " ei ole miss\u00e4\u00e4n kalenterissa: s\u00e4\u00e4nn\u00f6n p\u00e4iv\u00e4n "
    "pit\u00e4\u00e4 "
    "olla pp.kk, joka on joka vuosi";
const std::string kLeapDay =
    "29.02 ei ole joka vuosi: s\u00e4\u00e4nn\u00f6n p\u00e4iv\u00e4ksi k\u00e4y 28.02 tai 01.03 "
    "(esimerkiksi 01.03<SU on helmikuun viimeinen sunnuntai tai 1.3.)";
const std::string kRuleColumns =
    "s\u00e4\u00e4nn\u00f6n j\u00e4lkeen pit\u00e4\u00e4 olla v\u00e4lily\u00f6ntej\u00e4: "
    "teksti alkaa 14. merkist\u00e4";
const std::string kRuleOutOfPlace = "s\u00e4\u00e4nt\u00f6 ei ole rivin 2.\u201311. merkkein\u00e4";

const std::string kUtf8AfterWindows1252 =
    "rivi on UTF-8-merkist\u00f6\u00e4 ja aiemmat rivit Windows-1252-merkist\u00f6\u00e4: "
    "Almiko n\u00e4ytt\u00e4\u00e4 kummatkin oikein, mutta muut ohjelmat voivat "
    "n\u00e4ytt\u00e4\u00e4 "
    "osan v\u00e4\u00e4rin";
const std::string kWindows1252AfterUtf8 =
    "rivi on Windows-1252-merkist\u00f6\u00e4 ja aiemmat rivit UTF-8-merkist\u00f6\u00e4: "
    "Almiko n\u00e4ytt\u00e4\u00e4 kummatkin oikein, mutta muut ohjelmat voivat "
    "n\u00e4ytt\u00e4\u00e4 "
    "osan v\u00e4\u00e4rin";

TEST_F(CheckTest, EachFaultyLineWithItsRightForm) {
    // One line of ALMIKO.MUI per case: the line as written, and what the check prints for it
    // (empty for a line that is right).
    const struct {
        std::string line;
        std::string report;
    } cases[] = {
        {" 24.12.0000  Jouluaatto", ""},
        {" 00.00.VVV1  Maanantai", ""},
        {" 00.00.VVV0  Sunnuntai", ""},
        {" 00.00.VVV6  Lauantai", ""},
        {" 00.00.KK10  Kymmenes", ""},
        {" 00.00.KK 5  Vuokra", ""},
        {" 00.00.KK31  Kuun viimeinen", ""},
        {" 29.02.0000  Karkausp\xE4iv\xE4", ""},
        {" 24.12.1914  Joulurauha", ""},
        {"", ""},
        {"   ", ""},
        {" 24.12.VVV3", ""},  // no text: the date alone is shown
        {"22.12. Osta kinkku", kOutOfPlace + "; oikein: \" 22.12.0000  Osta kinkku\""},
        {"1.5. Vappu", kOutOfPlace + "; oikein: \" 01.05.0000  Vappu\""},
        {"  24.12.1914  Kaksi v\xE4lily\xF6nti\xE4 alussa",
         kOutOfPlace + "; oikein: \" 24.12.1914  Kaksi v\u00e4lily\u00f6nti\u00e4 alussa\""},
        {"Osta maitoa", kOutOfPlace},
        {" 31.04.0000  Ei ole", "31.04. ei ole miss\u00e4\u00e4n kalenterissa"},
        {" 30.02.0000  Ei ole", "30.02. ei ole miss\u00e4\u00e4n kalenterissa"},
        {" 12.13.0000  Ei ole", "12.13. ei ole miss\u00e4\u00e4n kalenterissa"},
        {" 00.05.0000  Ei ole", "00.05. ei ole miss\u00e4\u00e4n kalenterissa"},
        {" 24.12.  Ilman vuotta", kYearField + "; oikein: \" 24.12.0000  Ilman vuotta\""},
        {" 24.12.194  Kolme numeroa", kYearField},
        {" 00.00.VVV7  Ei p\xE4iv\xE4",
         "viikkoavaimen viikonp\u00e4iv\u00e4n pit\u00e4\u00e4 olla 0\u20136 (VVV0 on sunnuntai)"},
        {" 00.00.vvv1  Pienin", kYearField + "; oikein: \" 00.00.VVV1  Pienin\""},
        {" 00.00.vvv7  Pienin", kYearField},  // no weekday 7 to guess
        {" 00.00.KK32  Ei p\xE4iv\xE4",
         "kuukausiavaimen p\u00e4iv\u00e4n pit\u00e4\u00e4 olla 1\u201331"},
        {" 00.00.KK 0  Ei p\xE4iv\xE4",
         "kuukausiavaimen p\u00e4iv\u00e4n pit\u00e4\u00e4 olla 1\u201331"},
        {" 00.00.KK05  Vuokra",
         "kuukausiavaimessa yksinumeroisen p\u00e4iv\u00e4n edess\u00e4 pit\u00e4\u00e4 olla "
         "v\u00e4lily\u00f6nti (KK 5); oikein: \" 00.00.KK 5  Vuokra\""},
        {" 00.00.KK09  Vuokra",
         "kuukausiavaimessa yksinumeroisen p\u00e4iv\u00e4n edess\u00e4 pit\u00e4\u00e4 olla "
         "v\u00e4lily\u00f6nti (KK 5); oikein: \" 00.00.KK 9  Vuokra\""},
        {" 00.00.KK5  Vuokra", kYearField + "; oikein: \" 00.00.KK 5  Vuokra\""},
        // The views find a lower-case key, but show it, as they do vvv1.
        {" 00.00.kk 5  Vuokra", kYearField + "; oikein: \" 00.00.KK 5  Vuokra\""},
        {" 00.00.kk15  Vuokra", kYearField + "; oikein: \" 00.00.KK15  Vuokra\""},
        {" 00.00.Kk 5  Vuokra", kYearField},
        // What the views glue together or cut off.
        {" 24.12.0000  Aatto\r 25.12.0000  Joulu", kBareCr},
        {" 24.12.0000  Aatto\r\r", ""},  // CRs before the LF end the line as one
        {" 24.12.0000  Aatto"s + '\0' + " piilossa", kAfterNul},
        {" 24.12.0000  Aatto"s + '\0' + '\0' + " \t", ""},  // nothing is lost
        {" 00.00.0000  Ei koskaan",
         "00.00. ilman viikko- tai kuukausiavainta ei n\u00e4y min\u00e4\u00e4n "
         "p\u00e4iv\u00e4n\u00e4"},
        {" 24.12.0000 Yksi v\xE4li", kTwoBlanks + "; oikein: \" 24.12.0000  Yksi v\u00e4li\""},
        {" 24.12.0000Kiinni", kTwoBlanks + "; oikein: \" 24.12.0000  Kiinni\""},
        {" 24.12.0000X", kTwoBlanks + "; oikein: \" 24.12.0000  X\""},
        {" 24.12.0000  " + std::string(1010, 'x'), ""},  // 1023 characters with the fields
        {" 24.12.0000  " + std::string(1011, 'x'),
         "1024 merkki\u00e4: yli 1023 merkin osa n\u00e4kyy omana rivin\u00e4\u00e4n"},
        // Rules for days that move.
        {" PAAS-02     Pitk\xE4perjantai", ""},
        {" paas+63", ""},
        {" 08.05>SU    \xC4itienp\xE4iv\xE4", ""},
        {" 31.08<la    Luonto", ""},
        {" 28.02>PE", ""},
        {" PAAS+70     Liian kaukana", kEasterForm},
        {" PAAS+64     Liian kaukana", kEasterForm},
        {" PAAS 02     Ei merkki\xE4", kEasterForm},
        {" PAAS+2  Yksi numero", kEasterForm + "; oikein: \" PAAS+02     Yksi numero\""},
        {" 08.05>XX    Ei viikonp\xE4iv\xE4\xE4", kWeekdayForm},
        {" 29.02>SU    Karkaus", kLeapDay},
        {" 31.04>SU    Ei ole", "31.04" + kRuleDate},
        {" 00.05>SU    Ei ole", "00.05" + kRuleDate},
        {" 08.05>SUN   Liikaa", kRuleColumns},
        {" 31.08<LA Luonto", kRuleColumns + "; oikein: \" 31.08<LA    Luonto\""},
        {" 08.05>SU  x Yksi", kTwoBlanks + "; oikein: \" 08.05>SU    x Yksi\""},
        {" PAAS+02   x Yksi", kTwoBlanks + "; oikein: \" PAAS+02     x Yksi\""},
        {" PAAS+02  x  Yksi", kRuleColumns + "; oikein: \" PAAS+02     x  Yksi\""},
        {" 8.5>su  \xC4iti", kRuleOutOfPlace + "; oikein: \" 08.05>SU    \u00c4iti\""},
        {"PAAS-02 Pitk\xE4", kRuleOutOfPlace + "; oikein: \" PAAS-02     Pitk\u00e4\""},
    };
    for (const auto& c : cases) {
        Write("ALMIKO.MUI", " 01.01.0000  Hyv\xE4\r\n" + c.line + "\r\n");
        const Outcome run = Check();
        if (c.report.empty()) {
            EXPECT_EQ(run.status, 0) << c.line;
            EXPECT_EQ(run.out, "P\u00e4iv\u00e4tiedostoissa ei ole virheit\u00e4.\n") << c.line;
        } else {
            EXPECT_EQ(run.status, 1) << c.line;
            EXPECT_EQ(run.out, "ALMIKO.MUI:2: " + c.report + "\n") << c.line;
        }
    }
}

// Each line is read in its own encoding, so a file that holds both reads right; the check names
// it once, at the first line whose encoding differs from those before it, and checks every line's
// fields and length in its own characters.
TEST_F(CheckTest, AFileOfBothEncodingsIsNamedOnce) {
    std::string ae1023;
    for (int i = 0; i < 1010; ++i) ae1023 += "\xC3\xA4";
    const struct {
        const char* label;
        std::string bytes;
        std::string report;
    } cases[] = {
        {"1252, then UTF-8 and 1252 in turn",
         " 01.01.0000  M\xE4ki\r\n 02.01.0000  M\xC3\xA4ki\n 03.01.0000  M\xE4ki\n"
         " 04.01.0000  M\xC3\xA4ki\n",
         "ALMIKO.MUI:2: " + kUtf8AfterWindows1252 + "\n"},
        {"UTF-8 with its mark, ASCII, then 1252",
         "\xEF\xBB\xBF 01.01.0000  M\xC3\xA4ki\n 02.01.0000  Maki\n 03.01.0000  M\xE4ki\n",
         "ALMIKO.MUI:3: " + kWindows1252AfterUtf8 + "\n"},
        {"a broken sequence makes a line 1252",
         " 01.01.0000  M\xC3\xA4ki\n 02.01.0000  M\xC3\xA4ki \xC3\n",
         "ALMIKO.MUI:2: " + kWindows1252AfterUtf8 + "\n"},
        {"ASCII beside either is no mixture",
         " 01.01.0000  Maki\n 02.01.0000  M\xC3\xA4ki\n 03.01.0000  Maki\n", ""},
        {"a UTF-8 line's fields are checked in its characters",
         " 01.01.0000  M\xE4ki\n 31.04.0000  M\xC3\xA4ki\n",
         "ALMIKO.MUI:2: " + kUtf8AfterWindows1252 +
             "\n"
             "ALMIKO.MUI:2: 31.04. ei ole miss\u00e4\u00e4n kalenterissa\n"},
        {"a UTF-8 line of 1023 characters is not too long",
         " 01.01.0000  M\xC3\xA4ki\n 01.01.0000  " + ae1023 + "\n", ""},
        {"a UTF-8 line of 1024 characters is",
         " 01.01.0000  M\xC3\xA4ki\n 01.01.0000  " + ae1023 + "\xC3\xA4\n",
         "ALMIKO.MUI:2: 1024 merkki\u00e4: yli 1023 merkin osa n\u00e4kyy omana "
         "rivin\u00e4\u00e4n\n"},
        {"a long UTF-8 line counts its characters",
         " 01.01.0000  M\xC3\xA4ki\n 01.01.0000  " + ae1023 + ae1023 + ae1023 + "\n",
         "ALMIKO.MUI:2: 3043 merkki\u00e4: yli 1023 merkin osa n\u00e4kyy omana "
         "rivin\u00e4\u00e4n\n"},
        {"a mark before a 1252 first line is text of it",
         "\xEF\xBB\xBF"
         "01.01.0000  M\xE4ki\n",
         "ALMIKO.MUI:1: " + kOutOfPlace + "\n"},
    };
    for (const auto& c : cases) {
        Write("ALMIKO.MUI", c.bytes);
        const Outcome run = Check();
        EXPECT_EQ(run.status, c.report.empty() ? 0 : 1) << c.label;
        EXPECT_EQ(run.out, c.report.empty() ? "P\u00e4iv\u00e4tiedostoissa ei ole virheit\u00e4.\n"
                                            : c.report)
            << c.label;
    }
}

TEST_F(CheckTest, EveryFileEveryFindingInOrder) {
    Write("ALMIKO.NIM", " 24.12.0000  Aatami\r\n24.12. Eeva\r\n");
    Write("ALMIKO.HIS", " 06.12.1917  Itsen\xE4isyys\r\n\x1A 07.12.1917  Piilossa\r\n");
    // A UTF-8 line in a file that is otherwise Windows-1252 shows right, but is worth knowing.
    Write("ALMIKO.SYN", " 01.01.1950  M\xE4kinen\n 02.01.1950  M\xC3\xA4kel\xC3\xA4\n");
    // A file that is UTF-8 through and through is read right.
    Write("ALMIKO.SAN", "\xEF\xBB\xBF 01.01.0000  P\xC3\xA4iv\xC3\xA4\n 31.04.0000  x\n");
    Write("ALMIKO.MUI", " 00.00.VVV1  Maanantai\n\x1A\r\n");  // a Ctrl-Z at the end is no fault
    const Outcome run = Check();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.out,
        "ALMIKO.NIM:2: " + kOutOfPlace +
            "; oikein: \" 24.12.0000  Eeva\"\n"
            "ALMIKO.HIS:2: Ctrl-Z lopettaa tiedoston t\u00e4h\u00e4n: sen j\u00e4lkeen olevaa "
            "ei lueta\n"
            "ALMIKO.SYN:2: " +
            kUtf8AfterWindows1252 +
            "\n"
            "ALMIKO.SAN:2: 31.04. ei ole miss\u00e4\u00e4n kalenterissa\n");
}

// The holidays and flag days that come with the program pass the check; a fault of the file is
// named by it, after the other files'.
TEST_F(CheckTest, TheHolidayFileIsCheckedToo) {
    std::filesystem::copy_file(std::filesystem::path(ALMIKO_EXAMPLES_DIR) / "ALMIKO.JUH",
                               "ALMIKO.JUH");
    EXPECT_EQ(Check().out, "P\u00e4iv\u00e4tiedostoissa ei ole virheit\u00e4.\n");
    Write("ALMIKO.JUH", " 06.12.0000  Itsen\xE4isyysp\xE4iv\xE4\r\n 31.04.0000  x\r\n");
    Write("ALMIKO.SAN", " 31.04.0000  x\r\n");
    const Outcome run = Check();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "ALMIKO.SAN:1: 31.04. ei ole miss\u00e4\u00e4n kalenterissa\n"
              "ALMIKO.JUH:2: 31.04. ei ole miss\u00e4\u00e4n kalenterissa\n");
}

TEST_F(CheckTest, OnlyRegularFilesAreRead) {
    // As in every view, a day file's name that is a folder or a FIFO holds no lines; the check
    // neither stops on it nor waits for a writer.
    std::filesystem::create_directory("ALMIKO.HIS");
    ASSERT_EQ(::mkfifo("ALMIKO.SYN", 0600), 0);
    Write("ALMIKO.MUI", " 31.04.0000  x\r\n");
    const Outcome run = Check();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "ALMIKO.MUI:1: 31.04. ei ole miss\u00e4\u00e4n kalenterissa\n");
}

// A file the views cannot read shows nothing in them: the check says so, whoever runs it (root
// reads past permission bits, so then the check runs as nobody).
TEST_F(CheckTest, UnreadableFiles) {
    Write("ALMIKO.NIM", " 24.12.0000  Aatami\r\n");
    Write("ALMIKO.MUI", " 24.12.0000  Kinkku\r\n");
    ASSERT_EQ(::chmod("ALMIKO.MUI", 0), 0);
    ASSERT_EQ(::chmod(".", 0755), 0);
    ASSERT_EQ(::chmod("ALMIKO.NIM", 0644), 0);
    ASSERT_EQ(::symlink("ALMIKO.SAN", "ALMIKO.SAN"), 0);  // a loop: no file, yet not missing
    const auto [status, text] = RunAsNobody([](std::string& text) {
        std::ostringstream out, err;
        const int status = cli::RunCli(std::vector<std::string>{"check"}, kClock, out, err);
        text = out.str() + err.str();
        return status;
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(text,
              "ALMIKO.MUI: tiedostoa ei saa lukea (lukuoikeus puuttuu), joten mik\u00e4\u00e4n "
              "n\u00e4kym\u00e4 ei n\u00e4yt\u00e4 sit\u00e4\n"
              "ALMIKO.SAN: tiedostoa ei voi lukea, joten mik\u00e4\u00e4n n\u00e4kym\u00e4 ei "
              "n\u00e4yt\u00e4 sit\u00e4 kokonaan\n");
}

// A Ctrl-Z inside a faulty line: the end of the file is told first, then the line before it.
TEST_F(CheckTest, CtrlZInsideAFaultyLine) {
    Write("ALMIKO.MUI", " 24.12.0000  Aatto\r\n 31.04.0000  x\x1A 25.12.0000  Joulu\r\n");
    const Outcome run = Check();
    EXPECT_EQ(run.out,
              "ALMIKO.MUI:2: Ctrl-Z lopettaa tiedoston t\u00e4h\u00e4n: sen j\u00e4lkeen olevaa ei "
              "lueta\n"
              "ALMIKO.MUI:2: 31.04. ei ole miss\u00e4\u00e4n kalenterissa\n");
}

// However long a line is, it is one finding, by its number, and the lines after it are checked.
TEST_F(CheckTest, LongLineOnce) {
    Write("ALMIKO.MUI", " 01.01.0000  Hyv\xE4\r\n 24.12.0000  " + std::string(3'000'000, 'x') +
                            "\r\n 31.04.0000  x\r\n");
    const Outcome run = Check();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "ALMIKO.MUI:2: 3000013 merkki\u00e4: yli 1023 merkin osa n\u00e4kyy omana "
              "rivin\u00e4\u00e4n\n"
              "ALMIKO.MUI:3: 31.04. ei ole miss\u00e4\u00e4n kalenterissa\n");
}

// After ten findings of one cause in a file, the rest of them are counted.
TEST_F(CheckTest, ManyOfOneCauseSummed) {
    std::string lines;
    for (int i = 1; i <= 12; ++i)
        lines += std::string(" 31.0") + (i % 2 ? '4' : '6') + ".0000  x\r\n";
    Write("ALMIKO.MUI", lines + "Osta maitoa\r\n");
    Write("ALMIKO.SAN", " 31.04.0000  x\r\n");
    const Outcome run = Check();
    std::string expected;
    for (int i = 1; i <= 10; ++i)
        expected += "ALMIKO.MUI:" + std::to_string(i) + ": 31.0" + (i % 2 ? '4' : '6') +
                    ". ei ole miss\u00e4\u00e4n kalenterissa\n";
    expected += "ALMIKO.MUI:13: " + kOutOfPlace +
                "\n"
                "ALMIKO.MUI: viel\u00e4 2 rivi\u00e4 samasta syyst\u00e4 kuin rivi 1\n"
                "ALMIKO.SAN:1: 31.04. ei ole miss\u00e4\u00e4n kalenterissa\n";
    EXPECT_EQ(run.out, expected);
}

// The file is read in chunks; where their ends fall changes nothing (a CR LF, a byte-order mark,
// a UTF-8 character or a Ctrl-Z cut in two).
TEST(CheckChunks, FindingsWhereverTheChunksEnd) {
    const std::string files[] = {
        " 24.12.0000  A\r\n24.12. B\r\n 24.12.0000  C\rD\r\n 31.04.0000  x\n",
        "\xEF\xBB\xBF 01.01.0000  P\xC3\xA4iv\xC3\xA4\r\n 31.04.0000  \xC3\xA4\n 01.01.0000 y",
        " 01.01.1950  M\xE4kinen\n 02.01.1950  M\xC3\xA4kel\xC3\xA4\n\x1A 07.12.1917  x\r\n",
        " 24.12.0000  " + std::string(2000, '\xE4') + "\r\n 24.12.0000  a"s + '\0' +
            "b\r\n\x1A\r\n",
    };
    for (const std::string& bytes : files) {
        const std::vector<almanac::DayLineProblem> whole = almanac::CheckDayFileBytes(3, bytes);
        ASSERT_FALSE(whole.empty()) << bytes;
        for (const std::size_t chunk : {1, 2, 3, 7, 1024}) {
            const std::vector<almanac::DayLineProblem> found =
                almanac::CheckDayFileBytes(3, bytes, chunk);
            ASSERT_EQ(found.size(), whole.size()) << chunk << ": " << bytes;
            for (std::size_t i = 0; i < found.size(); ++i) {
                EXPECT_EQ(found[i].line, whole[i].line) << chunk;
                EXPECT_EQ(found[i].what, whole[i].what) << chunk;
                EXPECT_EQ(found[i].corrected, whole[i].corrected) << chunk;
            }
        }
    }
}

TEST_F(CheckTest, ControlBytesOfALineCannotDriveTheTerminal) {
    Write("ALMIKO.MUI", "24.12. \x1b]0;x\x07 Joulu\r\n");
    const Outcome run = Check();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "ALMIKO.MUI:1: " + kOutOfPlace + "; oikein: \" 24.12.0000  ?]0;x? Joulu\"\n");
}

TEST_F(CheckTest, QuietWhenClean) {
    Write("ALMIKO.NIM", " 24.12.0000  Aatami\r\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--quiet", "check"}, {"check", "--quiet"}}) {
        std::ostringstream out, err;
        EXPECT_EQ(cli::RunCli(args, kClock, out, err), 0);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), "");
    }
    Write("ALMIKO.NIM", "24.12. Aatami\r\n");
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunCli(std::vector<std::string>{"--quiet", "check"}, kClock, out, err), 1);
    EXPECT_NE(out.str(), "");
}

}  // namespace
