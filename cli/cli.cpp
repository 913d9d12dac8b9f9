// almiko-cli's command table, its usage and the one way every command line is run.
#include "cli/cli.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "almanac/dayfolder.h"
#include "charset/charset.h"
#include "charset/literal.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "options/options.h"
#include "system/failure_report.h"

namespace cli {
namespace {

constexpr std::string_view kProgram = "almiko-cli";

constexpr std::string_view kQuietCommands[] = {"today", "ahead", "check"};

// Every option, wherever it stands on the line; "--" ends them. An option that a command's row
// names is that command's own; the others go with every command.
constexpr OptionRow kOptions[] = {
    {{"--folder", "-d", true}, "-d KANSIO", "päivätiedostojen kansio (myös --folder KANSIO)"_ansi},
    {{"--raw"}, "--raw", "tekstialueen tavut sellaisinaan (Windows-1252, CR LF)"},
    {{"--quiet"}, "--quiet", "ei mitään, kun näytettävää ei ole"_ansi, kQuietCommands},
    {{"--autostart", {}, true},
     "--autostart on|off",
     "notify kirjauduttaessa ja joka päivä (on) tai ei enää (off)"_ansi},
    {{"--at", {}, true},
     "--at TT:MM",
     "notify --autostart on: joka päivä kello TT:MM (oletus 08:00)"_ansi},
    {{"--once"}, "--once", "notify vain, jos tämän päivän ilmoitusta ei ole vielä lähetetty"_ansi},
    {{"--files", {}, true},
     "--files LISTA",
     "ics: päivätiedostot, esimerkiksi MUI,SYN (oletuksena kaikki)"_ansi},
    {{"--help", "-h"}, "--help, -h", "tämä ohje"_ansi},
    {{"--dry-run"}, "--dry-run", "sync ja import vain kertovat, mitä tekisivät"_ansi},
    {{"--calendars"}, "--calendars", "sync: palvelimen kalenterit ja niiden osoitteet"_ansi},
    {{"--to", {}, true},
     "--to TIEDOSTO",
     "import: kaikki rivit tähän päivätiedostoon, esimerkiksi NIM"_ansi},
    {{"--pull-deletes"},
     "--pull-deletes",
     "sync: palvelimelta poistetun tapahtuman rivi poistetaan päivätiedostosta"_ansi},
    {{"--with-almanac"},
     "--with-almanac",
     "sync, ics --files: myös almanakan omat rivit, ei vain omat lisäykset"_ansi},
    {{"--version"}, "--version", "ohjelman versio"},
};

constexpr std::string_view kNotifyOptions[] = {"--autostart", "--at", "--once"};
constexpr std::string_view kIcsOptions[] = {"--files", "--with-almanac"};
constexpr std::string_view kSyncOptions[] = {"--dry-run", "--calendars", "--pull-deletes",
                                             "--with-almanac"};
constexpr std::string_view kImportOptions[] = {"--dry-run", "--to"};

constexpr Command kCommands[] = {
    {.name = "today",
     .handler = Today,
     .summary1252 = "tämän päivän tapahtumat ja muistettavat"_ansi},
    {.name = "day",
     .handler = Day,
     .least = 1,
     .most = 1,
     .operands1252 = "PÄIVÄYS"_ansi,
     .summary1252 = "päivän tapahtumat, esimerkiksi 24.12 tai 1,5"_ansi},
    {.name = "search",
     .handler = Search,
     .least = 1,
     .most = 1,
     .operands1252 = "SANA",
     .summary1252 = "rivit, joilla sana esiintyy (3–24 merkkiä)"_ansi},
    {.name = "clock",
     .handler = WorldClock,
     .readsDayFiles = false,
     .summary1252 = "kello maailmalla"},
    {.name = "ahead",
     .handler = Ahead,
     .most = 1,
     .operands1252 = "[N]",
     .summary1252 = "tänään ja N seuraavaa päivää (7, enintään 366)"_ansi},
    {.name = "notify",
     .handler = RunHelperProgram,
     .options = kNotifyOptions,
     .summary1252 = "tämän päivän muistettavat työpöydän ilmoituksena"_ansi},
    {.name = "ics",
     .handler = RunHelperProgram,
     .most = 1,
     .operands1252 = "[VUOSI]",
     .options = kIcsOptions,
     .summary1252 = "merkinnät toistuvina iCalendar-tapahtumina, tai vain VUODEN\n"
                    "(1583–2999) tapahtumat"_ansi},
    {.name = "check",
     .handler = Check,
     .summary1252 = "päivätiedostojen rivit, joita mikään näkymä ei näytä oikein"_ansi},
    {.name = "sync",
     .handler = RunHelperProgram,
     .options = kSyncOptions,
     .summary1252 = "merkinnät omaan CalDAV-kalenteriin (almiko.ini, osio [Kalenteri])"_ansi},
    {.name = "import",
     .handler = RunHelperProgram,
     .least = 1,
     .most = 1,
     .operands1252 = "TIEDOSTO",
     .options = kImportOptions,
     .summary1252 = "syntymäpäivät vCard-tiedostosta ja koko päivän tapahtumat\n"
                    "iCalendar-tiedostosta päivätiedostoihin"_ansi},
};

constexpr std::string_view kUsageHead =
    "Käyttö: almiko-cli [VALITSIMET] KOMENTO [ARGUMENTTI]\n"_ansi;
constexpr std::string_view kEndOfOptions = "päättää valitsimet (SANA voi alkaa viivalla)"_ansi;
constexpr std::string_view kUsageFoot =
    "Päivätiedostot luetaan kansiosta, joka annetaan valitsimella -d; muuten nykyisestä\n"
    "kansiosta, jos siinä on jokin päivätiedosto (ALMIKO.NIM, .HIS, .SYN, .MUI, .SAN, .JUH);\n"
    "muuten omasta kansiosta $XDG_DATA_HOME/almiko (~/.local/share/almiko).\n"_ansi;

constexpr std::string_view kNoCommand = "komento puuttuu";
constexpr std::string_view kUnknownCommand = "tuntematon komento: ";
constexpr std::string_view kCommandWord = "komento ";
constexpr std::string_view kNeedsOperand = " tarvitsee argumentin ";
constexpr std::string_view kBelongsTo = " kuuluu komennolle ";
constexpr std::string_view kBelongsToAny = " kuuluu komennoille ";

// One line of the usage: the synopsis in a column of its own, the summary beside it, or below
// it when the synopsis is too wide for the column.
void AppendUsageLine(std::string& usage, std::string_view synopsis, std::string_view summary) {
    constexpr std::size_t kColumn = 15;
    usage += "  ";
    usage += synopsis;
    if (synopsis.size() + 2 <= kColumn)
        usage.append(kColumn - synopsis.size(), ' ');
    else
        usage += "\n" + std::string(kColumn + 2, ' ');
    // A summary of more lines has them all in its column.
    for (char c : summary) {
        usage += c;
        if (c == '\n')
            usage.append(kColumn + 2, ' ');
    }
    usage += '\n';
}

std::string Usage1252() {
    std::string usage = std::string(kUsageHead) + "\n";
    for (const Command& command : kCommands) {
        std::string synopsis(command.name);
        if (!command.operands1252.empty())
            synopsis += " " + std::string(command.operands1252);
        AppendUsageLine(usage, synopsis, command.summary1252);
    }
    usage += "\n";
    for (const OptionRow& row : kOptions) {
        std::string summary(row.summary1252);
        for (std::size_t i = 0; i < row.usedBy.size(); ++i)
            summary += (i == 0 ? " (" : ", ") + std::string(row.usedBy[i]);
        AppendUsageLine(usage, row.synopsis1252, summary + (row.usedBy.empty() ? "" : ")"));
    }
    AppendUsageLine(usage, "--", kEndOfOptions);
    return usage + "\n" + std::string(kUsageFoot);
}

bool Names(const Command& command, std::string_view option) {
    return std::find(command.options.begin(), command.options.end(), option) !=
           command.options.end();
}

// The commands whose own option this is ("a, b"); empty for an option of every command.
std::string OwnersOf(std::string_view option, std::size_t& owners) {
    std::string names;
    owners = 0;
    for (const Command& command : kCommands) {
        if (!Names(command, option))
            continue;
        names += (owners++ == 0 ? "" : ", ") + std::string(command.name);
    }
    return names;
}

// Checks the command, its operands and its options against the table; an empty text when
// they fit.
std::string CommandProblem(const options::CommandLine& line, const Command*& found) {
    const std::vector<std::string>& words = line.operands;
    if (words.empty())
        return std::string(kNoCommand);
    const auto command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                      [&](const Command& c) { return c.name == words[0]; });
    if (command == std::end(kCommands))
        return std::string(kUnknownCommand) + options::ArgumentForMessage(words[0]);
    const std::size_t given = words.size() - 1;
    if (given < command->least) {
        return std::string(kCommandWord) + std::string(command->name) + std::string(kNeedsOperand) +
               TerminalText(command->operands1252);
    }
    if (given > command->most)
        return options::ExtraOperand(words[command->most + 1]);
    for (const auto& [option, value] : line.options) {
        std::size_t owners = 0;
        const std::string names = OwnersOf(option, owners);
        if (owners > 0 && !Names(*command, option)) {
            return std::string(option) + std::string(owners == 1 ? kBelongsTo : kBelongsToAny) +
                   names;
        }
    }
    found = &*command;
    return {};
}

int UsageError(std::ostream& err, std::string_view problem) {
    err << options::UsageErrorText(kProgram, problem);
    return kRefused;
}

constexpr std::string_view kNotWritten = "tulostetta ei voitu kirjoittaa";
constexpr std::string_view kStandardOutput = "vakiotuloste";

// "almiko-cli", with the command's name when the line has one.
std::string ProgramName(const Command* command) {
    return std::string(kProgram) + (command != nullptr ? " " + std::string(command->name) : "");
}

std::string FailureLine(const Command* command, std::string_view what, std::string_view subject,
                        int error) {
    return platform::FailureLine(ProgramName(command), what, options::ArgumentForMessage(subject),
                                 platform::SystemErrorText(error));
}

int RunLine(std::span<const std::string> args, const almanac::Clock& clock, std::ostream& out,
            std::ostream& err, const Program& program, const Command*& command);

}  // namespace

std::span<const Command> Commands() {
    return kCommands;
}

std::span<const OptionRow> Options() {
    return kOptions;
}

std::string UsageText() {
    return TerminalText(Usage1252());
}

void WriteText(const Context& context, std::string_view text1252) {
    if (context.raw) {
        context.out.write(text1252.data(), static_cast<std::streamsize>(text1252.size()));
    } else {
        const std::string text = TerminalText(text1252);
        context.out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
}

int UsageError(const Context& context, std::string_view problem) {
    return UsageError(context.err, problem);
}

void ReportFailure(const Context& context, std::string_view what1252, std::string_view subject,
                   int error) {
    context.err << FailureLine(&context.command, TerminalText(what1252), subject, error);
}

int RunCli(std::span<const std::string> args, const almanac::Clock& clock, std::ostream& out,
           std::ostream& err, const Program& program) {
    const Command* command = nullptr;
    const int status = RunLine(args, clock, out, err, program, command);
    // The buffer is asked even when the stream has failed already: it tells why.
    errno = 0;
    if (out.rdbuf()->pubsync() == 0 && out.good())
        return status;
    err << FailureLine(command, kNotWritten, kStandardOutput, errno);
    return kFailed;
}

int RunProgram(std::span<const std::string> args, const Program& program) {
    Output output(STDOUT_FILENO);
    std::ostream out(&output);
    // A message on standard error comes after what the command wrote before it.
    std::cerr.tie(&out);
    const almanac::SystemClock clock;
    const int status = RunCli(args, clock, out, std::cerr, program);
    std::cerr.tie(&std::cout);
    return status;
}

namespace {

int RunLine(std::span<const std::string> args, const almanac::Clock& clock, std::ostream& out,
            std::ostream& err, const Program& program, const Command*& command) {
    std::vector<options::Option> known;
    for (const OptionRow& row : kOptions) known.push_back(row.option);
    options::CommandLine line;
    std::string problem;
    if (!options::ParseCommandLine(args, known, line, problem))
        return UsageError(err, problem);
    if (line.Has("--help")) {
        out << UsageText();
        return kSuccess;
    }
    if (line.Has("--version")) {
        out << options::VersionText(kProgram);
        return kSuccess;
    }
    problem = CommandProblem(line, command);
    if (!problem.empty())
        return UsageError(err, problem);

    std::string folderPath;
    if (command->readsDayFiles) {
        // Only reads: a folder that is not there is refused, never made.
        const std::optional<std::string> given =
            line.Has("--folder") ? std::optional<std::string>(line.Value("--folder"))
                                 : std::nullopt;
        const almanac::DayFolder folder =
            almanac::ChooseDayFolder(almanac::SystemDayFolderInputs(given));
        if (folder.problem != almanac::DayFolderProblem::None) {
            err << TerminalText(almanac::DayFolderMessage(folder) + "\n");
            return kRefused;
        }
        folderPath = folder.path;
    }
    const Context context{.clock = clock,
                          .command = *command,
                          .line = line,
                          .args = args,
                          .programPath = program.path,
                          .folder = folderPath,
                          .raw = line.Has("--raw"),
                          .quiet = line.Has("--quiet"),
                          .out = out,
                          .err = err};
    Handler handler = command->handler;
    for (const HelperHandler& helper : program.linked) {
        if (helper.command == command->name)
            handler = helper.handler;
    }
    return handler(context, std::span(line.operands).subspan(1));
}

}  // namespace

}  // namespace cli
