#include "cli/cli.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "charset/charset.h"
#include "tests/cli/day_folder.h"
#include "tests/cli/run_cli.h"

namespace {

using almanac::FixedClock;

// A machine on Finnish time: noon there is 10:00 UTC.
const FixedClock kWednesdayNoon({1994, 12, 7, 3}, {12, 0, 0},
                                FixedClock::AsUtc({1994, 12, 7, 3}, {10, 0, 0}));

using Outcome = CliOutcome;

Outcome RunWith(const std::vector<std::string>& args,
                const almanac::Clock& clock = kWednesdayNoon) {
    return RunCliAt(args, clock);
}

const std::string kCheckInput = "Tarkista sy\u00f6tt\u00f6si!\n";

class CliTest : public DayFolderTest {};

TEST_F(CliTest, TodayInTheTerminalAndRaw) {
    WriteSampleFiles();
    const Outcome terminal = RunWith({"today"});
    EXPECT_EQ(terminal.status, 0);
    EXPECT_EQ(terminal.out,
              "T\u00e4n\u00e4\u00e4n on : Keskiviikko 07.12.1994\n"
              "\n"
              "NIMIP\u00c4IV\u00c4\u00c4NS\u00c4 VIETT\u00c4\u00c4:\n"
              "07.12. Aatu\n"
              "\n"
              "MUISTA:\n"
              " Viikkopalaveri\n"
              "\n");
    EXPECT_EQ(terminal.err, "");

    const Outcome raw = RunWith({"--raw", "today"});
    EXPECT_EQ(raw.status, 0);
    EXPECT_EQ(raw.out,
              "\r\nNIMIP\xC4IV\xC4\xC4NS\xC4 VIETT\xC4\xC4:\r\n07.12. Aatu\r\n"
              "\r\nMUISTA:\r\n Viikkopalaveri\r\n\r\n");
}

TEST_F(CliTest, DayAsTypedIntoTheShowDateBox) {
    WriteSampleFiles();
    const std::string christmasRaw =
        "\r\nNIMIP\xC4IV\xC4\xC4NS\xC4 VIETT\xC4\xC4:\r\n24.12. Aatami, Eeva\r\n"
        "\r\nTAPAHTUNUT HISTORIASSA:\r\n24.12.1914 Joulurauha rintamalla\r\n"
        "\r\nMUISTA:\r\n24.12. Joulukinkku uuniin\r\n\r\n";
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--raw", "day", "24.12."}, christmasRaw},
        {{"--raw", "day", "24,12"}, christmasRaw},
        {{"--raw", "day", "1,5"},
         "\r\nNIMIP\xC4IV\xC4\xC4NS\xC4 VIETT\xC4\xC4:\r\n01.05. Vappu, Valpuri\r\n\r\n"},
        // A date that names no day is taken and shows only the final empty line.
        {{"--raw", "day", "31.02."}, "\r\n"},
        {{"--raw", "day", "1.a"}, "\r\n"},  // becomes 01.0A.
        {{"day", "1.5"},
         "P\u00e4iv\u00e4, jonka tapahtumat n\u00e4yt\u00e4n: 01.05.\n\n"
         "NIMIP\u00c4IV\u00c4\u00c4NS\u00c4 VIETT\u00c4\u00c4:\n01.05. Vappu, Valpuri\n\n"},
    };
    for (const auto& c : cases) {
        const Outcome run = RunWith(c.args);
        EXPECT_EQ(run.status, 0) << Joined(c.args);
        EXPECT_EQ(run.out, c.out) << Joined(c.args);
        EXPECT_EQ(run.err, "") << Joined(c.args);
    }
}

TEST_F(CliTest, SearchWordInCapitals) {
    WriteSampleFiles();
    const std::string joulu =
        "Etsitty : JOULU\r\n"
        "\r\nTAPAHTUNUT HISTORIASSA:\r\n24.12.1914 Joulurauha rintamalla\r\n"
        "\r\nMUISTA:\r\n24.12. Joulukinkku uuniin\r\n\r\n";
    const std::string manty = "Etsitty : M\xC4NTY\r\n\r\nMUISTA:\r\n12.06. Kuusen m\xE4nty\r\n\r\n";
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--raw", "search", "joulu"}, joulu},
        {{"--raw", "search", "JoUlU"}, joulu},
        {{"--raw", "search", "m\u00e4nty"}, manty},  // typed in UTF-8
        {{"--raw", "search", "m\xE4nty"}, manty},    // not UTF-8: taken as Windows-1252
        {{"--raw", "search", "zzz"}, "Etsitty : ZZZ\r\n\r\n"},
        // The box takes 24 characters; what is typed after them is lost, even a character the
        // code page lacks.
        {{"--raw", "search", "abcdefghijklmnopqrstuvwxyz\u2192"},
         "Etsitty : ABCDEFGHIJKLMNOPQRSTUVWX\r\n\r\n"},
        {{"search", "m\u00e4nty"}, "Etsitty : M\u00c4NTY\n\nMUISTA:\n12.06. Kuusen m\u00e4nty\n\n"},
        // Without a line found the terminal says so; the window's text stays as it is.
        {{"search", "zzz"}, "Etsitty : ZZZ\n\nEi l\u00f6ytynyt yht\u00e4\u00e4n rivi\u00e4.\n"},
    };
    for (const auto& c : cases) {
        const Outcome run = RunWith(c.args);
        EXPECT_EQ(run.status, 0) << Joined(c.args);
        EXPECT_EQ(run.out, c.out) << Joined(c.args);
    }
}

// A search word with letters above ASCII finds its lines whichever encoding each line is in: a
// UTF-8 line appended to a Windows-1252 file shows right beside the 1252 ones.
TEST_F(CliTest, SearchFindsItsWordInEitherEncoding) {
    WriteSampleFiles();
    Write(
        "ALMIKO.MUI",
        " 12.06.0000  Kuusen m\xE4nty\r\n"
        " 13.06.0000  M\xC3\xA4nty kaadettu \xE2\x80\x93 \xC3\x84LYP\xC3\x84\xC3\x84ST\xC3\xB6\n");
    const std::string both =
        "MUISTA:\n12.06. Kuusen m\u00e4nty\n"
        "13.06. M\u00e4nty kaadettu \u2013 \u00c4LYP\u00c4\u00c4ST\u00f6\n\n";
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"search", "m\u00e4nty"}, "Etsitty : M\u00c4NTY\n\n" + both},
        {{"search", "M\u00c4NTY"}, "Etsitty : M\u00c4NTY\n\n" + both},
        {{"search", "m\xE4nty"}, "Etsitty : M\u00c4NTY\n\n" + both},  // typed in Windows-1252
        {{"search", "\u00e4lyp\u00e4\u00e4st\u00f6"},
         "Etsitty : \u00c4LYP\u00c4\u00c4ST\u00d6\n\nMUISTA:\n"
         "13.06. M\u00e4nty kaadettu \u2013 \u00c4LYP\u00c4\u00c4ST\u00f6\n\n"},
        {{"--raw", "search", "kaadettu"},
         "Etsitty : KAADETTU\r\n\r\nMUISTA:\r\n13.06. M\xE4nty kaadettu \x96 "
         "\xC4LYP\xC4\xC4ST\xF6\r\n\r\n"},
    };
    for (const auto& c : cases) {
        const Outcome run = RunWith(c.args);
        EXPECT_EQ(run.status, 0) << Joined(c.args);
        EXPECT_EQ(run.out, c.out) << Joined(c.args);
    }
}

// The window's message, and in the terminal the form that was expected under it.
TEST_F(CliTest, InputTheProgramWouldRefuse) {
    WriteSampleFiles();
    const std::string date =
        kCheckInput + "Anna p\u00e4iv\u00e4 muodossa pp.kk, esimerkiksi 24.12.\n";
    const std::string word =
        kCheckInput +
        "Anna etsitt\u00e4v\u00e4 sana, jossa on v\u00e4hint\u00e4\u00e4n kolme merkki\u00e4.\n";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"day", "12"}, date},  // two characters or fewer
        {{"day", ""}, date},
        {{"day", "A1.2"}, date},  // rejected by the character test
        {{"day", "\u00c41.2"}, date},
        {{"day", "24.12.1994"}, date},  // rejected by the length test
        {{"day", "24.12.2026"}, date},
        {{"day", "1.5\u2192"}, date},  // a character Windows-1252 lacks
        {{"day", "1.\t5"}, date},      // a control character
        {{"search", "ab"}, word},
        {{"search", "\u00e4b"}, word},  // two characters, although three bytes
        {{"search", ""}, word},
        // A character that cannot be typed: no form would take it.
        {{"search", "ab\u20ac\u2192"}, kCheckInput},
        {{"search", "ab\x1b[2J"}, kCheckInput},
        {{"search", "ab\xC2\x9D"}, kCheckInput},  // U+009D, a C1 control
        {{"--raw", "search", "ab"}, word},
    };
    for (const auto& c : cases) {
        const Outcome run = RunWith(c.args);
        EXPECT_EQ(run.status, 2) << Joined(c.args);
        EXPECT_EQ(run.out, "") << Joined(c.args);
        EXPECT_EQ(run.err, c.err) << Joined(c.args);
    }
}

// Which bytes a typed argument may hold and which a terminal is shown: the text characters of
// Windows-1252, whether the argument comes in UTF-8 or in 1252. The five bytes the code page
// leaves undefined stand for C1 controls; a terminal keeps only the line feed and the tab of the
// controls.
TEST(CliCharacters, TypedAndShownInTheTerminal) {
    const struct {
        unsigned char byte;
        bool typable;
        bool shown;
    } cases[] = {
        {0x01, false, false}, {0x09, false, true},  {0x0A, false, true},  {0x0D, false, false},
        {0x1B, false, false}, {0x1F, false, false}, {0x20, true, true},   {0x7E, true, true},
        {0x7F, false, false}, {0x80, true, true},   {0x81, false, false}, {0x82, true, true},
        {0x8C, true, true},   {0x8D, false, false}, {0x8E, true, true},   {0x8F, false, false},
        {0x90, false, false}, {0x91, true, true},   {0x9C, true, true},   {0x9D, false, false},
        {0x9E, true, true},   {0x9F, true, true},   {0xA0, true, true},   {0xFF, true, true},
    };
    for (const auto& c : cases) {
        const std::string byte(1, static_cast<char>(c.byte));
        const std::string utf8 = charset::Utf8From1252(byte);
        // "\xE4" makes the argument malformed UTF-8, so its bytes are taken as Windows-1252.
        for (const std::string& argument : {"\xE4" + byte + "b", "\u00e4" + utf8 + "b"}) {
            std::string typed;
            EXPECT_EQ(cli::TypedArgument(argument, typed), c.typable)
                << "byte 0x" << std::hex << int(c.byte) << " in " << argument;
            if (c.typable) {
                EXPECT_EQ(typed, "\xC4" + charset::Upper1252Copy(byte) + "B");
            }
        }
        EXPECT_EQ(cli::TerminalText(byte), c.shown ? utf8 : "?")
            << "byte 0x" << std::hex << int(c.byte);
    }
    // C1 controls that the code page replaced with characters cannot be typed in UTF-8 either.
    std::string typed;
    EXPECT_FALSE(cli::TypedArgument("ab\u0080", typed));
    EXPECT_FALSE(cli::TypedArgument("ab\u009f", typed));
    EXPECT_TRUE(cli::TypedArgument("ab\u0178", typed));  // Ÿ, which is 0x9F
    EXPECT_EQ(typed, "AB\x9F");
    // The pair CR LF is one line break.
    EXPECT_EQ(cli::TerminalText("a\r\nb\rc\r"), "a\nb?c?");
}

// The box keeps 24 characters, counted in Windows-1252, whatever the argument's encoding.
TEST(CliCharacters, TwentyFourCharactersAreKept) {
    const struct {
        std::string argument;
        std::string typed;
    } cases[] = {
        {std::string(23, 'a'), std::string(23, 'A')},
        {std::string(24, 'a'), std::string(24, 'A')},
        {std::string(25, 'a'), std::string(24, 'A')},
        {std::string(23, 'a') + "\u00e4\u00e4", std::string(23, 'A') + "\xC4"},
        {std::string(23, 'a') + "\xE4\xE4", std::string(23, 'A') + "\xC4"},
        {std::string(24, 'a') + "\u2192", std::string(24, 'A')},  // not looked at
        {std::string(23, 'a') + "\u2192", ""},                    // refused
    };
    for (const auto& c : cases) {
        std::string typed;
        EXPECT_EQ(cli::TypedArgument(c.argument, typed), !c.typed.empty()) << c.argument;
        EXPECT_EQ(typed, c.typed) << c.argument;
    }
}

// -d names the folder, also over a working folder that holds day files; without it the working
// folder serves only when it holds one, else the user's own folder. A bad -d is refused and
// nothing is made.
TEST_F(CliTest, DayFolderOption) {
    WriteSampleFiles();
    const std::filesystem::path other = Folder() / "muut p\u00e4iv\u00e4t";
    std::filesystem::create_directories(other);
    Write((other / "ALMIKO.SAN").c_str(), " 24.12.0000  Joulu\r\n");
    const std::string otherView =
        "P\u00e4iv\u00e4, jonka tapahtumat n\u00e4yt\u00e4n: 24.12.\n"
        "\nP\u00c4IV\u00c4N SANA:\n24.12. Joulu\n\n";
    EXPECT_EQ(RunWith({"-d", other.string(), "day", "24.12"}).out, otherView);
    EXPECT_EQ(RunWith({"-d", "muut p\u00e4iv\u00e4t", "day", "24.12"}).out, otherView);
    EXPECT_EQ(RunWith({"--raw", "-d", "muut p\u00e4iv\u00e4t", "day", "24.12"}).out,
              "\r\nP\xC4IV\xC4N SANA:\r\n24.12. Joulu\r\n\r\n");
    EXPECT_NE(RunWith({"day", "24.12"}).out.find("Aatami"), std::string::npos)
        << "the working folder holds day files";

    // From a folder without day files the user's own folder is read.
    const std::filesystem::path data = Folder() / "data";
    std::filesystem::create_directories(data / "almiko");
    Write((data / "almiko" / "ALMIKO.MUI").c_str(), " 24.12.0000  Omat\r\n");
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    std::filesystem::current_path(data);
    EXPECT_EQ(RunWith({"--raw", "day", "24.12"}).out, "\r\nMUISTA:\r\n24.12. Omat\r\n\r\n");

    struct Bad {
        std::string folder, message;
    };
    const std::string missing = (Folder() / "ei").string();
    const std::string file = (other / "ALMIKO.SAN").string();
    for (const Bad& bad :
         {Bad{missing, "P\u00e4iv\u00e4tiedostojen kansiota ei l\u00f6ydy: " + missing},
          Bad{file, "Ei ole kansio: " + file},
          Bad{"", "P\u00e4iv\u00e4tiedostojen kansiota ei l\u00f6ydy: "}}) {
        const Outcome run = RunWith({"-d", bad.folder, "today"});
        EXPECT_EQ(run.status, 2) << bad.folder;
        EXPECT_EQ(run.out, "") << bad.folder;
        EXPECT_EQ(run.err, bad.message + "\n") << bad.folder;
        // The world clock reads no day file, so no folder can stop it.
        const Outcome clock = RunWith({"-d", bad.folder, "clock"});
        EXPECT_EQ(clock.status, 0) << bad.folder;
        EXPECT_TRUE(clock.out.starts_with("\nHonolulu")) << bad.folder;
        EXPECT_EQ(clock.err, "") << bad.folder;
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
    // The name of a folder cannot drive the terminal either.
    EXPECT_EQ(RunWith({"-d", "/ei\x1b[2J", "today"}).err,
              "P\u00e4iv\u00e4tiedostojen kansiota ei l\u00f6ydy: /ei?[2J\n");
}

TEST(CliClock, WorldClockList) {
    const std::string expected =
        "\nHonolulu        \t: 00:00 ke"
        "\nLos Angeles     \t: 02:00 ke"
        "\nWashington      \t: 05:00 ke"
        "\nRio de Janeiro  \t: 08:00 ke"  // summer time in Brazil, Australia and New Zealand
        "\nLontoo          \t: 10:00 ke"
        "\nMoskova         \t: 13:00 ke"
        "\nJakarta         \t: 17:00 ke"
        "\nTokio           \t: 19:00 ke"
        "\nCanberra        \t: 21:00 ke"
        "\nWellington      \t: 23:00 ke"
        "\nSuomessa hetki sitten: 12:00 ke\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"clock"}, {"--raw", "clock"}}) {
        const Outcome run = RunWith(args);
        EXPECT_EQ(run.status, 0) << Joined(args);
        EXPECT_EQ(run.out, expected) << Joined(args);
    }
}

TEST_F(CliTest, DayFileBytesCannotDriveTheTerminal) {
    Write("ALMIKO.SAN", " 24.12.0000  Joulu\x1b]0;title\x07 ja\x9D\x90 \x80 \x96\tx\r\n");
    const Outcome terminal = RunWith({"day", "24.12."});
    EXPECT_EQ(terminal.out,
              "P\u00e4iv\u00e4, jonka tapahtumat n\u00e4yt\u00e4n: 24.12.\n\n"
              "P\u00c4IV\u00c4N SANA:\n24.12. Joulu?]0;title? ja?? \u20ac \u2013\tx\n\n");
    const Outcome raw = RunWith({"--raw", "day", "24.12."});
    EXPECT_EQ(raw.out,
              "\r\nP\xC4IV\xC4N SANA:\r\n24.12. Joulu\x1b]0;title\x07 ja\x9D\x90 \x80 \x96\tx"
              "\r\n\r\n");
}

}  // namespace

namespace {

// Rule lines in today's view and another day's, with the day's date and no year; a search shows
// them as they are written.
TEST_F(CliTest, RuleLinesTodayAndOnAnotherDay) {
    Write("ALMIKO.MUI",
          " 01.12>KE    Joulukuun ensimm\xE4inen keskiviikko\r\n"
          " paas+00     P\xE4\xE4si\xE4inen\r\n"
          " 07.12.0000  Kiinte\xE4\r\n");
    // 1.12.1994 was a Thursday, Easter Sunday 1994 3.4.
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--raw", "today"},
         "\r\nMUISTA:\r\n07.12. Joulukuun ensimm\xE4inen keskiviikko\r\n07.12. Kiinte\xE4\r\n\r\n"},
        {{"--raw", "day", "7.12"},
         "\r\nMUISTA:\r\n07.12. Joulukuun ensimm\xE4inen keskiviikko\r\n07.12. Kiinte\xE4\r\n\r\n"},
        {{"--raw", "day", "3.4"}, "\r\nMUISTA:\r\n03.04. P\xE4\xE4si\xE4inen\r\n\r\n"},
        {{"--raw", "day", "8.12"}, "\r\n"},
        {{"--raw", "search", "PAAS"},
         "Etsitty : PAAS\r\n\r\nMUISTA:\r\npaas+00    P\xE4\xE4si\xE4inen\r\n\r\n"},
    };
    for (const auto& c : cases) {
        const Outcome run = RunWith(c.args);
        EXPECT_EQ(run.status, 0) << Joined(c.args);
        EXPECT_EQ(run.out, c.out) << Joined(c.args);
    }
}

}  // namespace
