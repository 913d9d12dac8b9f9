// The days ahead: each day's today view under its own date, one reading of the day files for all
// of them.
#include <charconv>
#include <string>
#include <vector>

#include "almanac/calendar.h"
#include "almanac/datekeys.h"
#include "almanac/daysahead.h"
#include "charset/charset.h"
#include "charset/literal.h"
#include "cli/cli.h"
#include "cli/commands.h"

namespace cli {
namespace {

constexpr int kDefaultDays = 7;
constexpr int kMostDays = 366;

constexpr std::string_view kBadCount = "Päivien määrän pitää olla luku 0–366.\n"_ansi;
constexpr std::string_view kNothingOn = "Ei merkintöjä "_ansi;
constexpr std::string_view kNothingDuring = "Ei merkintöjä ajalla "_ansi;

// Only plain digits are a count: no sign, no blank, nothing after them.
bool ParseCount(std::string_view text, int& count) {
    if (text.empty() || text.size() > 3)
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    return error == std::errc() && end == text.data() + text.size() && text[0] != '-' &&
           text[0] != '+' && count >= 0 && count <= kMostDays;
}

std::string FormatOf(const almanac::CalendarDate& date, almanac::DateKind kind) {
    std::string text;
    almanac::FormatDate(almanac::FixedClock(date, {}), text, kind);
    return text;
}

}  // namespace

int Ahead(const Context& context, std::span<const std::string> operands) {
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
    // The days go out in blocks, each converted straight into one buffer kept for all of them.
    constexpr std::size_t kBlock = 65536;
    std::string pending;
    const auto add = [&](std::string_view text1252) {
        if (context.raw)
            pending += text1252;
        else
            charset::AppendTerminalText(pending, text1252);
    };
    for (std::size_t i = 0; i < days.size(); ++i) {
        if (!almanac::HoldsEntries(views[i]))
            continue;
        add(FormatOf(days[i], almanac::DateKind::LongDate));
        add("\r\n");
        add(views[i]);
        shown = true;
        if (pending.size() >= kBlock) {
            context.out.write(pending.data(), static_cast<std::streamsize>(pending.size()));
            pending.clear();
        }
    }
    context.out.write(pending.data(), static_cast<std::streamsize>(pending.size()));
    if (!shown && !context.quiet && !context.raw) {
        const std::string first = FormatOf(days.front(), almanac::DateKind::NumericDate);
        const std::string last = FormatOf(days.back(), almanac::DateKind::NumericDate);
        WriteText(context, count == 0
                               ? std::string(kNothingOn) + first + ".\n"
                               : std::string(kNothingDuring) + first + "–"_ansi + last + ".\n");
    }
    return kSuccess;
}

}  // namespace cli
