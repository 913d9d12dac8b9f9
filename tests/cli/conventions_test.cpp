// The command-line conventions of both programs, as a table: what each line prints where, and
// with which status.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "almanac/clock.h"
#include "cli/cli.h"
#include "cli/commands.h"
#include "options/options.h"
#ifdef ALMIKO_DESKTOP_COMMANDLINE
#include "shell/commandline.h"
#endif

namespace {

// The clock stands still, so a view gives the same text on each run. Even so, the cases below
// compare only the first line of the world clock, not its times.
const almanac::FixedClock kNoon({1994, 12, 7, 3}, {12, 0, 0});

// The members have no defaults, so the struct is built in one go from the status and the two
// captured streams.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs the command line inside the test process, with string streams for stdout and stderr, so a
// case can tell which of the two a text went to. No day folder is set up here. Cases that reach a
// view must therefore check only what does not come from day files, such as the heading of a
// search.
Outcome RunCli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = cli::RunCli(args, kNoon, out, err);
    return {status, out.str(), err.str()};
}

// Brackets keep the borders between arguments visible in a failure message: {"search", "a b"}
// gives [search][a b], and an empty argument shows as [].
std::string Joined(const std::vector<std::string>& args) {
    std::string text;
    for (const auto& a : args) text += "[" + a + "]";
    return text;
}

// The two lines that both programs print for a usage error. With "almiko-cli" and "komento
// puuttuu" this gives "almiko-cli: komento puuttuu", then "Lisätietoja: almiko-cli --help". The
// tables hold only the problem, so a change to this frame is made in one place.
std::string Refusal(const std::string& program, const std::string& problem) {
    return program + ": " + problem + "\nLis\u00e4tietoja: " + program + " --help\n";
}

const std::string kCliUsage = "K\u00e4ytt\u00f6: almiko-cli";

// Some literals in the table are split in two because a hex escape takes in as many hex digits as
// follow it: "\x9b1m" would be read as the escape \x9b1, and "\x7fb" as \x7fb. Keep the split when
// editing these rows.
TEST(CliConventions, UsageErrorsNameWhatWasWrong) {
    const struct {
        std::vector<std::string> args;
        // Only the middle part of the message, in UTF-8. When there are several surplus operands
        // the first is named: clock takes none, so "clock x y" names x, while day takes one, so
        // "day 1.5 2.5" names 2.5.
        std::string problem;
    } cases[] = {
        {{}, "komento puuttuu"},
        {{"--raw"}, "komento puuttuu"},
        {{"--"}, "komento puuttuu"},
        {{"bogus"}, "tuntematon komento: bogus"},
        {{"Today"}, "tuntematon komento: Today"},
        {{"--verbose", "today"}, "tuntematon valitsin: --verbose"},
        {{"today", "-x"}, "tuntematon valitsin: -x"},
        {{"--raw=yes", "today"}, "valitsin --raw ei ota arvoa"},
        {{"--vers"}, "tuntematon valitsin: --vers"},
        {{"--help=x"}, "valitsin --help ei ota arvoa"},
        {{"today", "extra"}, "ylim\u00e4\u00e4r\u00e4inen argumentti: extra"},
        // A command's own option with another command, named by the commands it belongs to.
        {{"today", "--at", "8:00"}, "--at kuuluu komennolle notify"},
        {{"ics", "--dry-run"}, "--dry-run kuuluu komennoille sync, import"},
        {{"clock", "x", "y"}, "ylim\u00e4\u00e4r\u00e4inen argumentti: x"},
        {{"day"}, "komento day tarvitsee argumentin P\u00c4IV\u00c4YS"},
        {{"day", "1.5", "2.5"}, "ylim\u00e4\u00e4r\u00e4inen argumentti: 2.5"},
        {{"search"}, "komento search tarvitsee argumentin SANA"},
        {{"search", "abc", "def"}, "ylim\u00e4\u00e4r\u00e4inen argumentti: def"},
        // A search word that looks like an option is one only until "--".
        {{"search", "-abc"}, "tuntematon valitsin: -abc"},
        {{"--", "today", "--raw"}, "ylim\u00e4\u00e4r\u00e4inen argumentti: --raw"},
        // Nothing typed on the line can drive the terminal through the message.
        {{"\x1b]0;x\x07"}, "tuntematon komento: ?]0;x?"},
        {{"--\xc2\x9b"
          "1m"},
         "tuntematon valitsin: --?1m"},
        {{"t\xe4n\xe4\xe4n"}, "tuntematon komento: t\u00e4n\u00e4\u00e4n"},
        // DEL and the last C1 control are controls too; the no-break space after them is not.
        {{"a\x7f"
          "b\xc2\x9f"
          "c\xc2\xa0"
          "d"},
         "tuntematon komento: a?b?c\u00a0d"},
    };
    for (const auto& c : cases) {
        const Outcome run = RunCli(c.args);
        EXPECT_EQ(run.status, 2) << Joined(c.args);
        EXPECT_EQ(run.out, "") << Joined(c.args);
        // The whole of stderr is compared, so a second complaint about the same line would fail
        // the case.
        EXPECT_EQ(run.err, Refusal("almiko-cli", c.problem)) << Joined(c.args);
    }
}

// Help is answered before the command is looked at, so even the unknown "bogus" ends with status 0
// when --help follows it. After "--" the text --raw is a search word, which comes back in capitals
// as --RAW.
TEST(CliConventions, HelpVersionAndOptionsAnywhere) {
    const struct {
        std::vector<std::string> args;
        std::string outStart;
    } cases[] = {
        {{"--help"}, kCliUsage},
        {{"-h"}, kCliUsage},
        {{"--raw", "--help"}, kCliUsage},
        {{"-h", "today"}, kCliUsage},
        {{"bogus", "--help"}, kCliUsage},
        {{"--version"}, "almiko-cli " ALMIKO_VERSION "\n"},
        {{"today", "--version"}, "almiko-cli " ALMIKO_VERSION "\n"},
        // Options may follow the command; "--" ends them, so that a word may start with '-'.
        {{"clock", "--raw"}, "\nHonolulu"},
        {{"--raw", "--", "clock"}, "\nHonolulu"},
        {{"search", "--", "-abc"}, "Etsitty : -ABC\n"},
        {{"--", "search", "--raw"}, "Etsitty : --RAW\n"},
    };
    for (const auto& c : cases) {
        const Outcome run = RunCli(c.args);
        EXPECT_EQ(run.status, 0) << Joined(c.args);
        EXPECT_TRUE(run.out.starts_with(c.outStart)) << Joined(c.args) << "\n" << run.out;
        EXPECT_EQ(run.err, "") << Joined(c.args);
    }
    // The table above compares only how the output starts. The version is checked again here for
    // equality, so that nothing may follow its line.
    const Outcome version = RunCli({"--version"});
    EXPECT_EQ(version.out, "almiko-cli " ALMIKO_VERSION "\n");
    const Outcome help = RunCli({"--help"});
    for (const char* named :
         {"-d KANSIO", "--raw", "--help", "--version", "search SANA", "day P\u00c4IV\u00c4YS"})
        EXPECT_NE(help.out.find(named), std::string::npos) << named;
}

TEST(Options, ValuesAndOperandsInOrder) {
    // A table made for this test, so the parser is checked apart from the options of either
    // program. The third field marks an option that takes a value; --quiet leaves it out and
    // refuses one.
    constexpr options::Option known[] = {{"--folder", "-d", true}, {"--quiet", "-q"}};
    const struct {
        std::vector<std::string> args;
        bool parsed;
        // The last value given wins: "-d a x --folder=b y" ends with b. An option never given and
        // an empty "--folder=" both read as an empty string.
        std::string folder;
        std::vector<std::string> operands;
        // A problem names the option by its long form even when the short one was typed: a final
        // -d is reported as --folder. The short form takes no "=", so "-d=x" is unknown as a
        // whole.
        std::string problem;
    } cases[] = {
        {{"-d", "a", "x", "--folder=b", "y"}, true, "b", {"x", "y"}, ""},
        {{"--folder", "-q"}, true, "-q", {}, ""},  // a value is taken as it stands
        {{"--folder="}, true, "", {}, ""},
        {{"-", "-q"}, true, "", {"-"}, ""},  // "-" alone is an operand
        {{"-q", "--", "-d", "--"}, true, "", {"-d", "--"}, ""},
        {{"x", "-d"}, false, "", {}, "valitsin --folder tarvitsee arvon"},
        {{"-d=x"}, false, "", {}, "tuntematon valitsin: -d=x"},
        {{"--quiet=1"}, false, "", {}, "valitsin --quiet ei ota arvoa"},
        {{"---"}, false, "", {}, "tuntematon valitsin: ---"},
    };
    for (const auto& c : cases) {
        // A new object for each case, so no value or operand is carried over from the case before.
        options::CommandLine line;
        std::string problem;
        EXPECT_EQ(options::ParseCommandLine(c.args, known, line, problem), c.parsed)
            << Joined(c.args);
        EXPECT_EQ(problem, c.problem) << Joined(c.args);
        // After a refusal only the problem is compared; the folder and operands in those rows are
        // fillers.
        if (c.parsed) {
            EXPECT_EQ(line.Value("--folder"), c.folder) << Joined(c.args);
            EXPECT_EQ(line.operands, c.operands) << Joined(c.args);
        }
    }
}

#ifdef ALMIKO_DESKTOP_COMMANDLINE
TEST(DesktopConventions, AnswersBeforeAnyWindow) {
    const struct {
        std::vector<std::string> args;
        // Empty means that the program goes on to open its window; a number is the exit status it
        // ends with at once.
        std::optional<int> status;
        std::string outStart;
        std::string err;
        // Optional, so that no folder on the line differs from a folder named on it.
        std::optional<std::string> folder = std::nullopt;
        bool userFolder = false;
    } cases[] = {
        {{"--user-folder"}, std::nullopt, "", "", std::nullopt, true},
        {{"--user-folder=x"}, 2, "", Refusal("almiko", "valitsin --user-folder ei ota arvoa")},
        {{}, std::nullopt, "", ""},
        {{"--"}, std::nullopt, "", ""},
        {{"days"}, std::nullopt, "", "", "days"},
        {{"--", "--help"}, std::nullopt, "", "", "--help"},
        {{"a", "b"}, 2, "", Refusal("almiko", "ylim\u00e4\u00e4r\u00e4inen argumentti: b")},
        {{"--help"}, 0, "K\u00e4ytt\u00f6: almiko", ""},
        {{"-h"}, 0, "K\u00e4ytt\u00f6: almiko", ""},
        {{"--version"}, 0, "almiko " ALMIKO_VERSION "\n", ""},
        {{"--bogus"}, 2, "", Refusal("almiko", "tuntematon valitsin: --bogus")},
        {{"--version=2"}, 2, "", Refusal("almiko", "valitsin --version ei ota arvoa")},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        // The request starts with values that no case expects together, so a parser that leaves a
        // field untouched on an empty command line is caught.
        DayFolderRequest request{"stale", true};
        EXPECT_EQ(EndsBeforeWindow(c.args, out, err, request), c.status) << Joined(c.args);
        // This asks whether a status is present, not whether it is zero: --help has status 0 and
        // skips the block, since no window will need the request.
        if (!c.status) {
            EXPECT_EQ(request.folder, c.folder) << Joined(c.args);
            EXPECT_EQ(request.userFolder, c.userFolder) << Joined(c.args);
        }
        EXPECT_TRUE(out.str().starts_with(c.outStart)) << Joined(c.args) << "\n" << out.str();
        // Every string starts with the empty one, so the check above would pass on any output.
        // This one demands silence.
        if (c.outStart.empty()) {
            EXPECT_EQ(out.str(), "") << Joined(c.args);
        }
        EXPECT_EQ(err.str(), c.err) << Joined(c.args);
    }
}
#endif

}  // namespace

// The usage and the bash completion are written from the command table: every command, with its
// operands, and every option, in both; nothing of the completion's template is left unfilled.
TEST(CliConventions, UsageAndCompletionComeFromTheTable) {
    const std::string usage = cli::UsageText();
    // A small template with each placeholder once, in place of the real script, so that the filled
    // text can be searched for exact lines.
    const std::string completion = cli::CompletionScript(
        "commands=\"@COMMANDS@\"\noptions=\"@OPTIONS@\"\nvalues=@VALUE_OPTIONS@\n@COMMAND_OPTIONS@"
        "\n");
    // Collects the names in table order, separated by spaces, for the checks after the loop.
    std::string commands;
    for (const cli::Command& command : cli::Commands()) {
        std::string synopsis(command.name);
        // The table holds operands in Windows-1252 while the usage text is in UTF-8, so they are
        // converted before the search.
        if (!command.operands1252.empty())
            synopsis += " " + cli::TerminalText(command.operands1252);
        // A synopsis wider than its column has its summary on the next line.
        EXPECT_TRUE(usage.find("\n  " + synopsis + " ") != std::string::npos ||
                    usage.find("\n  " + synopsis + "\n ") != std::string::npos)
            << synopsis;
        commands += (commands.empty() ? "" : " ") + std::string(command.name);
        std::string own;
        for (std::string_view option : command.options)
            own += (own.empty() ? "" : " ") + std::string(option);
        // A command with options of its own has a branch of a bash case statement in the
        // completion, listing them in table order.
        if (!own.empty()) {
            EXPECT_NE(completion.find(std::string(command.name) + ") more=\"" + own + "\" ;;"),
                      std::string::npos)
                << own;
        }
    }
    EXPECT_NE(completion.find("commands=\"" + commands + "\"\n"), std::string::npos) << completion;
    // Options that belong to single commands, such as --at, are not in this list.
    EXPECT_NE(completion.find("options=\"--folder -d --raw --quiet --help -h --version\"\n"),
              std::string::npos)
        << completion;
    // The options that take a value, joined with " | " to serve as one pattern of a bash case
    // statement.
    EXPECT_NE(completion.find("values=--folder | -d | --autostart | --at | --files | --to\n"),
              std::string::npos)
        << completion;
    for (const cli::OptionRow& row : cli::Options()) {
        EXPECT_NE(usage.find("  " + cli::TerminalText(row.synopsis1252)), std::string::npos);
        // The commands an option of every command is used by are commands of the table.
        for (std::string_view user : row.usedBy)
            EXPECT_NE(commands.find(std::string(user)), std::string::npos) << user;
    }
    // One row in full, to show that the commands an option is used by follow its summary in
    // brackets.
    EXPECT_NE(
        usage.find("--quiet        ei mit\u00e4\u00e4n, kun n\u00e4ytett\u00e4v\u00e4\u00e4 ei "
                   "ole (today, ahead, check)\n"),
        std::string::npos)
        << usage;
    // In the template "@" stands only around placeholders, so one left in the result means a name
    // that was not replaced.
    EXPECT_EQ(completion.find('@'), std::string::npos) << completion;
}
