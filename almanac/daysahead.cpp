#include "almanac/daysahead.h"

#include <algorithm>
#include <cstdint>

#include "almanac/datekeys.h"
#include "almanac/dayfolder.h"
#include "almanac/dayline.h"
#include "almanac/dayscan.h"
#include "almanac/dayscan_filter.h"
#include "almanac/daytext.h"
#include "charset/charset.h"

namespace almanac {
namespace {

// Which of the days a line belongs to. Every day key has one of three fixed shapes (dd.mm.,
// VVVd, KK%2d), so one walk over the upper-cased line finds every key it holds, and the key
// leads to its days through small tables: the cost does not grow with the number of days.
class DayKeyIndex {
  public:
    explicit DayKeyIndex(std::span<const CalendarDate> days) : seen_(days.size(), 0) {
        byDate_.fill(-1);
        byWeekday_.fill(-1);
        byMonthDay_.fill(-1);
        nextSameDate_.assign(days.size(), -1);
        nextSameWeekday_.assign(days.size(), -1);
        nextSameMonthDay_.assign(days.size(), -1);
        // Filled from the last day back, so that each chain runs in the order of the days.
        for (int d = static_cast<int>(days.size()) - 1; d >= 0; --d) {
            const CalendarDate& date = days[static_cast<std::size_t>(d)];
            if (date.day >= 0 && date.day <= 99 && date.month >= 0 && date.month <= 99)
                Link(byDate_[DateSlot(date.day, date.month)], nextSameDate_, d);
            if (date.weekday >= 0 && date.weekday <= 9)
                Link(byWeekday_[static_cast<std::size_t>(date.weekday)], nextSameWeekday_, d);
            if (date.day >= 1 && date.day <= 99)
                Link(byMonthDay_[static_cast<std::size_t>(date.day)], nextSameMonthDay_, d);
        }
    }

    // Calls take(day) once for every day whose today view selects the line. Digits, full stops
    // and blanks are their own capitals, so only the letters of the keys need upper-casing.
    template <class Take>
    void ForEachDay(std::string_view line, Take take) {
        ++line_;
        const std::size_t n = line.size();
        for (std::size_t i = 0; i + 4 <= n; ++i) {
            const char c = line[i];
            if (dayline::IsDigit(c)) {
                if (const auto date = dayline::ReadDateKey(line.substr(i)))
                    Walk(byDate_[DateSlot(date->day, date->month)], nextSameDate_, take);
                continue;
            }
            const char upper = charset::Upper1252(c);
            if (upper != 'V' && upper != 'K')
                continue;
            // The view matches the upper-cased line: the key's letters in any case count.
            const char key[4] = {upper, charset::Upper1252(line[i + 1]),
                                 charset::Upper1252(line[i + 2]), line[i + 3]};
            const std::string_view candidate(key, sizeof key);
            if (const int weekday = dayline::ReadWeeklyKey(candidate); weekday >= 0)
                Walk(byWeekday_[static_cast<std::size_t>(weekday)], nextSameWeekday_, take);
            else if (const int monthDay = dayline::ReadMonthlyKey(candidate); monthDay >= 0)
                Walk(byMonthDay_[static_cast<std::size_t>(monthDay)], nextSameMonthDay_, take);
        }
    }

  private:
    // Day and month, each 0–99, as one index.
    static std::size_t DateSlot(int day, int month) {
        return static_cast<std::size_t>(day) * 100 + static_cast<std::size_t>(month);
    }

    static void Link(int& head, std::vector<int>& next, int day) {
        next[static_cast<std::size_t>(day)] = head;
        head = day;
    }

    template <class Take>
    void Walk(int day, const std::vector<int>& next, Take& take) {
        for (; day >= 0; day = next[static_cast<std::size_t>(day)]) {
            // A line that holds a day's date key and its weekly key is still taken once.
            if (seen_[static_cast<std::size_t>(day)] != line_) {
                seen_[static_cast<std::size_t>(day)] = line_;
                take(static_cast<std::size_t>(day));
            }
        }
    }

    std::array<int, std::size_t{100} * 100>
        byDate_;  // day * 100 + month: the first day with that date key
    std::array<int, 10> byWeekday_;
    std::array<int, 100> byMonthDay_;
    std::vector<int> nextSameDate_, nextSameWeekday_, nextSameMonthDay_;
    std::vector<std::uint64_t> seen_;  // the last line taken for each day
    std::uint64_t line_ = 0;
};

struct HeldLine {
    std::size_t file;  // index into DayFileTable
    std::string text;  // as read
    int countedLength;
};

// Keeps every line that some day selects, and for each day the lines it selects in the order
// read. A day stops taking lines once they reach the limit, as its own composition would.
class ManyDaysCollector final : public SelectedLineSink {
  public:
    explicit ManyDaysCollector(std::span<const CalendarDate> days)
        : index_(days), linesOfDay_(days.size()), totalOfDay_(days.size(), 0) {}

    void SetFile(std::size_t file) { file_ = file; }

    bool SelectedLine(std::string_view line, int countedLength) override {
        bool held = false;
        index_.ForEachDay(line, [&](std::size_t day) {
            if (totalOfDay_[day] >= kScanLimit)
                return;
            if (!held) {
                lines_.push_back({file_, std::string(line), countedLength});
                held = true;
            }
            totalOfDay_[day] += countedLength;
            linesOfDay_[day].push_back(lines_.size() - 1);
        });
        return true;
    }

    const std::vector<HeldLine>& Lines() const { return lines_; }
    const std::vector<std::size_t>& LinesOf(std::size_t day) const { return linesOfDay_[day]; }

  private:
    DayKeyIndex index_;
    std::size_t file_ = 0;
    std::vector<HeldLine> lines_;
    std::vector<std::vector<std::size_t>> linesOfDay_;
    std::vector<int> totalOfDay_;
};

// Texts that every key of the days contains: ".mm." of each month among them (a date key is
// dd.mm.), "VVV" and "KK". A line that holds none of them is selected on none of the days, so the
// scan's fast filter may pass over it; for a few months they are few enough for it.
std::vector<std::string> SharedKeyParts(std::span<const CalendarDate> days) {
    std::vector<std::string> parts = {std::string(dayline::kWeeklyPrefix),
                                      std::string(dayline::kMonthlyPrefix)};
    for (const CalendarDate& date : days) {
        const std::string part = dayline::DateKey(0, date.month).substr(2);
        if (std::find(parts.begin(), parts.end(), part) == parts.end())
            parts.emplace_back(part);
    }
    return parts;
}

}  // namespace

std::vector<std::string> ComposeTodayViews(std::string_view folder,
                                           std::span<const CalendarDate> days,
                                           std::span<const std::size_t> files) {
    ManyDaysCollector collector(days);
    const std::vector<std::string> parts = SharedKeyParts(days);
    std::vector<std::string_view> keys(parts.begin(), parts.end());
    // Beyond what the scan's filter takes, an empty key: every piece, and the collector picks
    // the days out of each.
    if (keys.size() > static_cast<std::size_t>(dayscan::kMaxFilterKeys))
        keys.assign(1, std::string_view());
    for (std::size_t file : files) {
        if (file >= DayFileTable.size())
            continue;
        collector.SetFile(file);
        ScanDayFile(DayFilePath(folder, DayFileTable[file]).c_str(), keys, collector);
    }

    std::vector<std::string> views(days.size());
    for (std::size_t day = 0; day < days.size(); ++day) {
        // The keys come from FormatDate, as they do for the window's today.
        const FixedClock clock(days[day], {});
        std::string weeklyKey, monthlyKey;
        FormatDate(clock, weeklyKey, DateKind::WeeklyKey);
        FormatDate(clock, monthlyKey, DateKind::MonthlyKey);
        int scanTotal = 0;
        std::string& text = views[day];
        DayTextWriter writer(weeklyKey, monthlyKey, scanTotal, text);
        for (std::size_t held : collector.LinesOf(day)) {
            const HeldLine& line = collector.Lines()[held];
            if (!writer.Add(DayFileTable[line.file], line.text, line.countedLength))
                break;
        }
        text += "\r\n";
    }
    return views;
}

bool HoldsEntries(std::string_view composed) {
    return composed != "\r\n";
}

}  // namespace almanac
