// The window's views as text: today, a chosen day, a search, the world clock.
#include <string>

#include "almanac/datekeys.h"
#include "almanac/daysahead.h"
#include "almanac/daytext.h"
#include "almanac/typeddate.h"
#include "almanac/worldclock.h"
#include "charset/charset.h"
#include "charset/literal.h"
#include "cli/cli.h"
#include "cli/commands.h"

namespace cli {
namespace {

constexpr std::string_view kCheckInput = "Tarkista syöttösi!\n"_ansi;
constexpr std::string_view kTodayLine = "Tänään on : "_ansi;
constexpr std::string_view kChosenDayLine = "Päivä, jonka tapahtumat näytän: "_ansi;

// A line that only the terminal view has, such as the date line above the day text.
void TerminalLine(const Context& context, std::string_view text1252) {
    if (context.raw)
        return;
    WriteText(context, text1252);
    context.out << '\n';
}

int Refuse(const Context& context) {
    context.err << TerminalText(kCheckInput);
    return kRefused;
}

std::string ComposedView(const Context& context, std::string_view key, bool search, bool periodic) {
    std::int16_t scanTotal = 0;
    std::string text;
    almanac::ComposeDayText(context.clock, context.folder, key, search, periodic, scanTotal, text);
    return text;
}

}  // namespace

int Today(const Context& context, std::span<const std::string>) {
    std::string longDate;
    std::string key;
    almanac::FormatDate(context.clock, longDate, almanac::kLongDate);
    almanac::FormatDate(context.clock, key, almanac::kDateKey);
    const std::string view = ComposedView(context, key, false, true);
    if (context.quiet && !almanac::HoldsEntries(view))
        return kSuccess;
    TerminalLine(context, std::string(kTodayLine) + longDate);
    WriteText(context, view);
    return kSuccess;
}

int Day(const Context& context, std::span<const std::string> operands) {
    std::string date;
    if (!TypedArgument(operands[0], date) || date.size() < almanac::kShortestDate ||
        almanac::NormalizeDate(date) != 0) {
        return Refuse(context);
    }
    TerminalLine(context, std::string(kChosenDayLine) + date);
    WriteText(context, ComposedView(context, date, false, false));
    return kSuccess;
}

int Search(const Context& context, std::span<const std::string> operands) {
    std::string word;
    if (!TypedArgument(operands[0], word) || word.size() < almanac::kShortestWord)
        return Refuse(context);
    WriteText(context, ComposedView(context, word, true, false));
    return kSuccess;
}

int WorldClock(const Context& context, std::span<const std::string>) {
    const almanac::WorldClockTexts texts = almanac::FillClocks(context.clock);
    WriteText(context, texts.list + "\n" + texts.localTime + "\n");
    return kSuccess;
}

bool TypedArgument(std::string_view argument, std::string& typed1252) {
    std::string text;
    if (charset::IsValidUtf8(argument)) {
        // A character that 1252 lacks cannot be typed into the box.
        if (!charset::Utf8To1252Exactly(argument, text, almanac::kInputLimit))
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

}  // namespace cli
