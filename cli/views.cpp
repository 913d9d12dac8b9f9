// The window's views as text: today, a chosen day, a search, the world clock.
#include <string>

#include "almanac/dayview.h"
#include "almanac/typeddate.h"
#include "almanac/worldclock.h"
#include "charset/charset.h"
#include "charset/literal.h"
#include "cli/cli.h"
#include "cli/commands.h"

namespace cli {
namespace {

// Said under a search that found no line, in the terminal's view only.
constexpr std::string_view kNothingFound = "Ei löytynyt yhtään riviä."_ansi;

// A line that only the terminal view has, such as the date line above the day text.
void TerminalLine(const Context& context, std::string_view text1252) {
    if (context.raw)
        return;
    WriteText(context, text1252);
    context.out << '\n';
}

// The window's message, and under it the form that was expected.
int Refuse(const Context& context, almanac::Refusal refusal) {
    context.err << TerminalText(std::string(almanac::kRefusalText) + "\n");
    const std::string_view expected = almanac::ExpectedForm(refusal);
    if (!expected.empty())
        context.err << TerminalText(std::string(expected) + "\n");
    return kRefused;
}

// The view's date line as one line, then its day text. quietWhenEmpty: nothing at all when the
// text holds no entry (today with --quiet).
int Draw(const Context& context, almanac::DayView& view, const almanac::ViewRequest& request,
         bool quietWhenEmpty = false) {
    if (request.refusal != almanac::Refusal::None)
        return Refuse(context, request.refusal);
    const std::string text = view.Compose(request.search, request.periodic);
    const bool found = almanac::FoundLines(text, request.search);
    if (quietWhenEmpty && !found)
        return kSuccess;
    if (request.dateLine)
        TerminalLine(context, request.dateLine->line);
    WriteText(context, text);
    if (request.search && !found)
        TerminalLine(context, kNothingFound);
    return kSuccess;
}

}  // namespace

int Today(const Context& context, std::span<const std::string>) {
    almanac::DayView view(context.clock, context.folder);
    return Draw(context, view, view.Today(), context.quiet);
}

int Day(const Context& context, std::span<const std::string> operands) {
    almanac::DayView view(context.clock, context.folder);
    std::string typed;
    if (!TypedArgument(operands[0], typed))
        return Refuse(context, almanac::Refusal::BadDate);
    return Draw(context, view, view.Date(typed));
}

int Search(const Context& context, std::span<const std::string> operands) {
    almanac::DayView view(context.clock, context.folder);
    std::string typed;
    if (!TypedArgument(operands[0], typed))
        return Refuse(context, almanac::Refusal::None);
    return Draw(context, view, view.Search(typed));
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
