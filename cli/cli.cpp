#include "cli/cli.h"

#include <string>

#include "almanac/datekeys.h"
#include "almanac/daytext.h"
#include "almanac/typeddate.h"
#include "almanac/worldclock.h"
#include "charset/charset.h"

namespace cli {
namespace {

constexpr std::string_view kUsage =
    "K\xE4ytt\xF6: almiko-cli [--raw] KOMENTO\n"
    "\n"
    "  today          t\xE4m\xE4n p\xE4iv\xE4n tapahtumat ja muistettavat\n"
    "  day P\xC4IV\xC4YS    p\xE4iv\xE4n tapahtumat, esimerkiksi 24.12 tai 1,5\n"
    "  search SANA    rivit, joilla sana esiintyy (3\x96"
    "24 merkki\xE4)\n"
    "  clock          kello maailmalla\n"
    "\n"
    "  --raw          tekstialueen tavut sellaisinaan (Windows-1252, CR LF)\n"
    "  --help         t\xE4m\xE4 ohje\n"
    "\n"
    "P\xE4iv\xE4tiedostot luetaan nykyisest\xE4 hakemistosta.\n";

constexpr std::string_view kCheckInput = "Tarkista sy\xF6tt\xF6si!\n";
constexpr std::string_view kTodayLine = "T\xE4n\xE4\xE4n on : ";
constexpr std::string_view kChosenDayLine = "P\xE4iv\xE4, jonka tapahtumat n\xE4yt\xE4n: ";

// The input box's limits: a typed date of two characters or fewer is not taken, nor a search
// word of fewer than three.
constexpr std::size_t kShortestDate = 3;
constexpr std::size_t kShortestWord = 3;

bool IsControl(unsigned char byte) {
    // The five bytes that 1252 leaves undefined stand for C1 control characters.
    return byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F ||
           byte == 0x90 || byte == 0x9D;
}

std::size_t Utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    return 4;
}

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

void Usage(std::ostream& stream) {
    stream << TerminalText(kUsage);
}

int UsageError(std::ostream& err) {
    Usage(err);
    return kRefused;
}

int Refuse(std::ostream& err) {
    err << TerminalText(kCheckInput);
    return kRefused;
}

std::string ComposedView(const almanac::Clock& clock, std::string_view key, bool search,
                         bool periodic) {
    std::int16_t scanTotal = 0;
    std::string text;
    almanac::ComposeDayText(clock, key, search, periodic, scanTotal, text);
    return text;
}

int Today(const almanac::Clock& clock, Output& output) {
    std::string longDate;
    std::string key;
    almanac::FormatDate(clock, longDate, almanac::kLongDate);
    almanac::FormatDate(clock, key, almanac::kDateKey);
    output.TerminalLine(std::string(kTodayLine) + longDate);
    output.Text(ComposedView(clock, key, false, true));
    return kSuccess;
}

int Day(const almanac::Clock& clock, std::string_view argument, Output& output, std::ostream& err) {
    std::string date;
    if (!TypedArgument(argument, date) || date.size() < kShortestDate ||
        almanac::NormalizeDate(date) != 0) {
        return Refuse(err);
    }
    output.TerminalLine(std::string(kChosenDayLine) + date);
    output.Text(ComposedView(clock, date, false, false));
    return kSuccess;
}

int Search(const almanac::Clock& clock, std::string_view argument, Output& output,
           std::ostream& err) {
    std::string word;
    if (!TypedArgument(argument, word) || word.size() < kShortestWord)
        return Refuse(err);
    output.Text(ComposedView(clock, word, true, false));
    return kSuccess;
}

int WorldClock(const almanac::Clock& clock, Output& output) {
    const almanac::WorldClockTexts texts = almanac::FillClocks(clock);
    output.Text(texts.list + "\n" + texts.localTime + "\n");
    return kSuccess;
}

}  // namespace

bool TypedArgument(std::string_view argument, std::string& typed1252) {
    std::string text;
    if (charset::IsValidUtf8(argument)) {
        std::size_t at = 0;
        while (at < argument.size() && text.size() < almanac::kInputLimit) {
            const std::string_view character =
                argument.substr(at, Utf8SequenceLength(static_cast<unsigned char>(argument[at])));
            const std::string converted = charset::Utf8To1252(character);
            // Only a character that 1252 lacks turns into a '?' that was not typed as one.
            if (converted == "?" && character != "?")
                return false;
            text += converted;
            at += character.size();
        }
    } else {
        text = argument.substr(0, almanac::kInputLimit);
    }
    for (char c : text) {
        if (IsControl(static_cast<unsigned char>(c)))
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
        const bool kept = c == '\n' || c == '\t' || !IsControl(static_cast<unsigned char>(c));
        plain += kept ? c : '?';
    }
    return charset::Utf8From1252(plain);
}

int RunCli(std::span<const std::string> args, const almanac::Clock& clock, std::ostream& out,
           std::ostream& err) {
    bool raw = false;
    std::size_t next = 0;
    for (; next < args.size() && args[next].starts_with("-"); ++next) {
        if (args[next] == "--raw") {
            raw = true;
        } else if (args[next] == "--help" || args[next] == "-h") {
            Usage(out);
            return kSuccess;
        } else {
            return UsageError(err);
        }
    }
    if (next == args.size())
        return UsageError(err);
    const std::string& command = args[next++];
    const std::span<const std::string> operands = args.subspan(next);
    Output output(raw, out);

    if (command == "today" && operands.empty())
        return Today(clock, output);
    if (command == "clock" && operands.empty())
        return WorldClock(clock, output);
    if (command == "day" && operands.size() == 1)
        return Day(clock, operands[0], output, err);
    if (command == "search" && operands.size() == 1) {
        return Search(clock, operands[0], output, err);
    }
    return UsageError(err);
}

}  // namespace cli
