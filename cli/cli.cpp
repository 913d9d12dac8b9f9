#include "cli/cli.h"

#include <algorithm>
#include <optional>
#include <string>

#include "almanac/datekeys.h"
#include "almanac/dayfolder.h"
#include "almanac/daysahead.h"
#include "almanac/daytext.h"
#include "almanac/typeddate.h"
#include "almanac/worldclock.h"
#include "charset/charset.h"
#include "charset/literal.h"
#include "cli/commands.h"
#include "cli/options.h"

namespace cli {
namespace {

constexpr std::string_view kUsage =
    "Käyttö: almiko-cli [VALITSIMET] KOMENTO [ARGUMENTTI]\n"
    "\n"
    "  today          tämän päivän tapahtumat ja muistettavat\n"
    "  ahead [N]      tänään ja N seuraavaa päivää (7, enintään 366)\n"
    "  day PÄIVÄYS    päivän tapahtumat, esimerkiksi 24.12 tai 1,5\n"
    "  search SANA    rivit, joilla sana esiintyy (3–24 merkkiä)\n"
    "  clock          kello maailmalla\n"
    "  ics [VUOSI]    merkinnät toistuvina iCalendar-tapahtumina, tai vain VUODEN\n"
    "                 (1583–2999) tapahtumat\n"
    "  notify         tämän päivän muistettavat työpöydän ilmoituksena\n"
    "  check          päivätiedostojen rivit, joita mikään näkymä ei näytä oikein\n"
    "\n"
    "  -d KANSIO      päivätiedostojen kansio (myös --folder KANSIO)\n"
    "  --raw          tekstialueen tavut sellaisinaan (Windows-1252, CR LF)\n"
    "  --quiet        ei mitään, kun näytettävää ei ole (today, ahead, check)\n"
    "  --autostart on|off\n"
    "                 notify kirjauduttaessa (on) tai ei enää (off)\n"
    "  --help, -h     tämä ohje\n"
    "  --version      ohjelman versio\n"
    "  --             päättää valitsimet (SANA voi alkaa viivalla)\n"
    "\n"
    "Päivätiedostot luetaan kansiosta, joka annetaan valitsimella -d; muuten nykyisestä\n"
    "kansiosta, jos siinä on jokin päivätiedosto (ALMIKO.NIM, .HIS, .SYN, .MUI, .SAN);\n"
    "muuten omasta kansiosta $XDG_DATA_HOME/almiko (~/.local/share/almiko).\n"_ansi;

constexpr std::string_view kCheckInput = "Tarkista syöttösi!\n"_ansi;
constexpr std::string_view kTodayLine = "Tänään on : "_ansi;
constexpr std::string_view kChosenDayLine = "Päivä, jonka tapahtumat näytän: "_ansi;

class Output {
  public:
    Output(bool raw, std::ostream& out) : raw_(raw), out_(out) {}

    // A text of the window, as it stands or made fit for a terminal.
    void Text(std::string_view text1252) {
        if (raw_) {
            out_.write(text1252.data(), static_cast<std::streamsize>(text1252.size()));
        } else {
            const std::string text = TerminalText(text1252);
            out_.write(text.data(), static_cast<std::streamsize>(text.size()));
        }
    }
    // A line that only the terminal view has, such as the date line above the day text.
    void TerminalLine(std::string_view text1252) {
        if (raw_)
            return;
        Text(text1252);
        out_ << '\n';
    }

  private:
    bool raw_;
    std::ostream& out_;
};

constexpr std::string_view kProgram = "almiko-cli";
constexpr std::string_view kNoCommand = "komento puuttuu";
constexpr std::string_view kUnknownCommand = "tuntematon komento: ";
constexpr std::string_view kCommand = "komento ";
constexpr std::string_view kNeedsOperand = " tarvitsee argumentin ";

// The options, wherever they stand on the line; "--" ends them.
constexpr Option kOptions[] = {
    {"--folder", "-d", true},
    {"--raw"},
    {"--quiet"},
    {"--autostart", {}, true},
    {"--help", "-h"},
    {"--version"},
};

// The commands, and how many operands each takes (the operand's name as the usage shows it).
struct Command {
    std::string_view name;
    std::size_t least = 0;
    std::size_t most = 0;
    std::string_view operand1252 = {};
};
constexpr Command kCommands[] = {
    {"today"},
    {"ahead", 0, 1},
    {"check"},
    {"ics", 0, 1},
    {"notify"},
    {"day", 1, 1, "PÄIVÄYS"_ansi},
    {"search", 1, 1, "SANA"},
    {"clock"},
};

int UsageError(std::ostream& err, std::string_view problem) {
    err << UsageErrorText(kProgram, problem);
    return kRefused;
}

// Checks the command and its operands against the table; an empty text when they fit.
std::string CommandProblem(std::span<const std::string> words) {
    if (words.empty())
        return std::string(kNoCommand);
    const auto command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                      [&](const Command& c) { return c.name == words[0]; });
    if (command == std::end(kCommands))
        return std::string(kUnknownCommand) + ArgumentForMessage(words[0]);
    const std::size_t given = words.size() - 1;
    if (given < command->least) {
        return std::string(kCommand) + std::string(command->name) + std::string(kNeedsOperand) +
               TerminalText(command->operand1252);
    }
    if (given > command->most)
        return ExtraOperand(words[command->most + 1]);
    return {};
}

int Refuse(std::ostream& err) {
    err << TerminalText(kCheckInput);
    return kRefused;
}

std::string ComposedView(const almanac::Clock& clock, std::string_view folder, std::string_view key,
                         bool search, bool periodic) {
    std::int16_t scanTotal = 0;
    std::string text;
    almanac::ComposeDayText(clock, folder, key, search, periodic, scanTotal, text);
    return text;
}

int Today(const almanac::Clock& clock, std::string_view folder, bool quiet, Output& output) {
    std::string longDate;
    std::string key;
    almanac::FormatDate(clock, longDate, almanac::kLongDate);
    almanac::FormatDate(clock, key, almanac::kDateKey);
    const std::string view = ComposedView(clock, folder, key, false, true);
    if (quiet && !almanac::HoldsEntries(view))
        return kSuccess;
    output.TerminalLine(std::string(kTodayLine) + longDate);
    output.Text(view);
    return kSuccess;
}

int Day(const almanac::Clock& clock, std::string_view folder, std::string_view argument,
        Output& output, std::ostream& err) {
    std::string date;
    if (!TypedArgument(argument, date) || date.size() < almanac::kShortestDate ||
        almanac::NormalizeDate(date) != 0) {
        return Refuse(err);
    }
    output.TerminalLine(std::string(kChosenDayLine) + date);
    output.Text(ComposedView(clock, folder, date, false, false));
    return kSuccess;
}

int Search(const almanac::Clock& clock, std::string_view folder, std::string_view argument,
           Output& output, std::ostream& err) {
    std::string word;
    if (!TypedArgument(argument, word) || word.size() < almanac::kShortestWord)
        return Refuse(err);
    output.Text(ComposedView(clock, folder, word, true, false));
    return kSuccess;
}

int WorldClock(const almanac::Clock& clock, Output& output) {
    const almanac::WorldClockTexts texts = almanac::FillClocks(clock);
    output.Text(texts.list + "\n" + texts.localTime + "\n");
    return kSuccess;
}

}  // namespace

void WriteText(const CommandContext& context, std::string_view text1252) {
    Output(context.raw, context.out).Text(text1252);
}

bool TypedArgument(std::string_view argument, std::string& typed1252) {
    std::string text;
    if (charset::IsValidUtf8(argument)) {
        charset::Utf8Decoder decoder;
        bool representable = true;
        for (std::size_t at = 0; at < argument.size() && text.size() < almanac::kInputLimit; ++at) {
            decoder.Feed(static_cast<unsigned char>(argument[at]), [&](char32_t codePoint) {
                const int byte = charset::ByteFor1252(codePoint);
                representable = representable && byte >= 0;
                text += static_cast<char>(byte);
            });
        }
        // A character that 1252 lacks cannot be typed into the box.
        if (!representable)
            return false;
    } else {
        text = argument.substr(0, almanac::kInputLimit);
    }
    for (char c : text) {
        if (!almanac::MayBeTyped(c))
            return false;
    }
    typed1252 = almanac::TypedInput(text);
    return true;
}

std::string TerminalText(std::string_view text1252) {
    std::string plain;
    plain.reserve(text1252.size());
    for (std::size_t i = 0; i < text1252.size(); ++i) {
        const char c = text1252[i];
        if (c == '\r' && i + 1 < text1252.size() && text1252[i + 1] == '\n')
            continue;
        // A terminal is shown no control character of a day file but the line break and tab.
        const bool kept =
            c == '\n' || c == '\t' || charset::IsTextCharacter1252(static_cast<unsigned char>(c));
        plain += kept ? c : '?';
    }
    return charset::Utf8From1252(plain);
}

int RunCli(std::span<const std::string> args, const almanac::Clock& clock, std::ostream& out,
           std::ostream& err) {
    CommandLine line;
    std::string problem;
    if (!ParseCommandLine(args, kOptions, line, problem))
        return UsageError(err, problem);
    if (line.Has("--help")) {
        out << TerminalText(kUsage);
        return kSuccess;
    }
    if (line.Has("--version")) {
        out << VersionText(kProgram);
        return kSuccess;
    }
    problem = CommandProblem(line.operands);
    if (!problem.empty())
        return UsageError(err, problem);

    // Only reads: a folder that is not there is refused, never made.
    const std::optional<std::string> given =
        line.Has("--folder") ? std::optional<std::string>(line.Value("--folder")) : std::nullopt;
    const almanac::DayFolder folder =
        almanac::ChooseDayFolder(almanac::SystemDayFolderInputs(given));
    if (folder.problem != almanac::DayFolderProblem::None) {
        err << TerminalText(almanac::DayFolderMessage(folder) + "\n");
        return kRefused;
    }

    const std::string& command = line.operands[0];
    if (line.Has("--autostart") && command != "notify")
        return UsageError(err, "--autostart kuuluu komennolle notify");
    Output output(line.Has("--raw"), out);
    const CommandContext context{clock, folder.path, line.Has("--raw"), line.Has("--quiet"), out,
                                 err};
    const std::span<const std::string> operands = std::span(line.operands).subspan(1);
    if (command == "today")
        return Today(clock, folder.path, context.quiet, output);
    if (command == "ahead")
        return Ahead(context, operands);
    if (command == "check")
        return Check(context);
    if (command == "ics")
        return Ics(context, operands);
    if (command == "notify") {
        if (!line.Has("--autostart"))
            return Notify(context, nullptr);
        const std::string autostart = line.Value("--autostart");
        if (autostart != "on" && autostart != "off")
            return UsageError(err, "--autostart on tai off, ei " + ArgumentForMessage(autostart));
        return Notify(context, &autostart);
    }
    if (command == "clock")
        return WorldClock(clock, output);
    if (command == "day")
        return Day(clock, folder.path, line.operands[1], output, err);
    return Search(clock, folder.path, line.operands[1], output, err);
}

}  // namespace cli
