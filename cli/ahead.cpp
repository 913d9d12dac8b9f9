// The days ahead: each day's today view under its own date, one reading of the day files for all
// of them.
#include <charconv>
#include <vector>

#include "almanac/calendar.h"
#include "almanac/datekeys.h"
#include "almanac/daysahead.h"
#include "cli/cli.h"
#include "cli/commands.h"

namespace cli {
namespace {

constexpr int kDefaultDays = 7;
constexpr int kMostDays = 366;

constexpr std::string_view kBadCount =
    "P\xE4ivien m\xE4\xE4r\xE4n pit\xE4\xE4 olla luku 0\x96"
    "366.\n";
constexpr std::string_view kNothingOn = "Ei merkint\xF6j\xE4 ";
constexpr std::string_view kNothingDuring = "Ei merkint\xF6j\xE4 ajalla ";

// Only plain digits are a count: no sign, no blank, nothing after them.
bool ParseCount(std::string_view text, int& count) {
    if (text.empty() || text.size() > 3)
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    return error == std::errc() && end == text.data() + text.size() && text[0] != '-' &&
           text[0] != '+' && count >= 0 && count <= kMostDays;
}

std::string FormatOf(const almanac::CalendarDate& date, int kind) {
    std::string text;
    almanac::FormatDate(almanac::FixedClock(date, {}), text, kind);
    return text;
}

}  // namespace

int Ahead(const CommandContext& context, std::span<const std::string> operands) {
    int count = kDefaultDays;
    if (!operands.empty() && !ParseCount(operands[0], count)) {
        context.err << TerminalText(kBadCount);
        return kRefused;
    }

    // The system gives today with its weekday; the days after it are counted on from there.
    std::vector<almanac::CalendarDate> days{context.clock.Today()};
    for (int i = 0; i < count; ++i) days.push_back(almanac::NextDay(days.back()));

    const std::vector<std::string> views = almanac::ComposeTodayViews(context.folder, days);
    bool shown = false;
    for (std::size_t i = 0; i < days.size(); ++i) {
        if (!almanac::HoldsEntries(views[i]))
            continue;
        WriteText(context, FormatOf(days[i], almanac::kLongDate) + "\r\n");
        WriteText(context, views[i]);
        shown = true;
    }
    if (!shown && !context.quiet && !context.raw) {
        const std::string first = FormatOf(days.front(), almanac::kNumericDate);
        const std::string last = FormatOf(days.back(), almanac::kNumericDate);
        WriteText(context, count == 0
                               ? std::string(kNothingOn) + first + ".\n"
                               : std::string(kNothingDuring) + first + "\x96" + last + ".\n");
    }
    return kSuccess;
}

}  // namespace cli
