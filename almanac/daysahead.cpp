#include "almanac/daysahead.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "almanac/datekeys.h"
#include "almanac/dayfolder.h"
#include "almanac/dayline.h"
#include "almanac/dayrule.h"
#include "almanac/dayscan.h"
#include "almanac/dayscan_filter.h"
#include "almanac/dayscan_pieces.h"
#include "almanac/daytext.h"
#include "charset/charset.h"

namespace almanac {
namespace {

// Which of the days a line belongs to. Every day key has one of three fixed shapes (dd.mm.,
// VVVd, KK%2d), so one walk over the upper-cased line finds every key it holds, and the key
// leads to its days through small tables: the cost does not grow with the number of days.
class DayKeyIndex {
  public:
    explicit DayKeyIndex(std::span<const CalendarDate> days) {
        LinkOpen(days, std::vector<bool>(days.size(), true));
    }

    // Links the open days alone, so that a key leads to no day that takes nothing more.
    void LinkOpen(std::span<const CalendarDate> days, const std::vector<bool>& open) {
        byDate_.fill(-1);
        byWeekday_.fill(-1);
        byMonthDay_.fill(-1);
        nextSameDate_.assign(days.size(), -1);
        nextSameWeekday_.assign(days.size(), -1);
        nextSameMonthDay_.assign(days.size(), -1);
        // Filled from the last day back, so that each chain runs in the order of the days.
        for (int d = static_cast<int>(days.size()) - 1; d >= 0; --d) {
            if (!open[static_cast<std::size_t>(d)])
                continue;
            const CalendarDate& date = days[static_cast<std::size_t>(d)];
            if (date.day >= 0 && date.day <= 99 && date.month >= 0 && date.month <= 99)
                Link(byDate_[DateSlot(date.day, date.month)], nextSameDate_, d);
            if (date.weekday >= 0 && date.weekday <= 9)
                Link(byWeekday_[static_cast<std::size_t>(date.weekday)], nextSameWeekday_, d);
            if (date.day >= 1 && date.day <= 99)
                Link(byMonthDay_[static_cast<std::size_t>(date.day)], nextSameMonthDay_, d);
        }
    }

    // Calls take(day) for every day whose today view selects the line, once for each key of the
    // day that the line holds. Digits, full stops and blanks are their own capitals, so only the
    // letters of the keys need upper-casing. Eight positions at a time are passed over unless
    // one of them may start a key: a full stop with another three on (dd.mm.), or a doubled V or
    // K in either case (VVVd, KKdd).
    template <class Take>
    void ForEachDay(std::string_view line, Take take) {
        const std::size_t n = line.size();
        std::size_t i = 0;
#if defined(__SSE2__)
        // Sixteen positions at a time where the processor has SSE2, flagging exactly those.
        for (; i + 19 <= n; i += 16) {
            const auto load = [&](std::size_t at) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + at));
            };
            const __m128i here = load(i), next = load(i + 1), third = load(i + 3);
            const __m128i dot = _mm_set1_epi8('.'), lower = _mm_set1_epi8(0x20);
            const __m128i folded = _mm_or_si128(here, lower);
            const __m128i doubled =
                _mm_and_si128(_mm_cmpeq_epi8(folded, _mm_or_si128(next, lower)),
                              _mm_or_si128(_mm_cmpeq_epi8(folded, _mm_set1_epi8('v')),
                                           _mm_cmpeq_epi8(folded, _mm_set1_epi8('k'))));
            const __m128i dates =
                _mm_and_si128(_mm_cmpeq_epi8(here, dot), _mm_cmpeq_epi8(third, dot));
            for (auto rest = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(dates, doubled)));
                 rest != 0; rest &= rest - 1)
                At(line, i + static_cast<std::size_t>(__builtin_ctz(rest)), take);
        }
#endif
        for (; i + 11 <= n; i += 8) {
            std::uint64_t here, next, third;
            std::memcpy(&here, line.data() + i, 8);
            std::memcpy(&next, line.data() + i + 1, 8);
            std::memcpy(&third, line.data() + i + 3, 8);
            constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
            const std::uint64_t folded = here | kOnes * 0x20, foldedNext = next | kOnes * 0x20;
            const std::uint64_t candidates =
                (ZeroBytes(here ^ kOnes * '.') & ZeroBytes(third ^ kOnes * '.')) |
                (ZeroBytes(folded ^ foldedNext) &
                 (ZeroBytes(folded ^ kOnes * 'v') | ZeroBytes(folded ^ kOnes * 'k')));
            // The test may flag a position it need not (never one it must): each is looked at.
            for (std::uint64_t rest = candidates; rest != 0; rest &= rest - 1)
                At(line, i + static_cast<std::size_t>(__builtin_ctzll(rest)) / 8, take);
        }
        for (; i + 4 <= n; ++i) At(line, i, take);
    }

  private:
    // Bit 7 of every byte of x that is zero, and perhaps of some above a zero byte.
    static std::uint64_t ZeroBytes(std::uint64_t x) {
        return (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
    }

    // The key that starts at i, or whose date's first full stop stands at i.
    template <class Take>
    void At(std::string_view line, std::size_t i, Take& take) {
        const char c = line[i];
        if (c == '.') {
            if (i >= 2)
                if (const auto date = dayline::ReadDateKey(line.substr(i - 2)))
                    Walk(byDate_[DateSlot(date->day, date->month)], nextSameDate_, take);
            return;
        }
        const char upper = charset::Upper1252(c);
        if ((upper != 'V' && upper != 'K') || charset::Upper1252(line[i + 1]) != upper ||
            !dayline::IsDigit(line[i + 3]))
            return;
        // The view matches the upper-cased line: the key's letters in any case count.
        const char key[4] = {upper, upper, charset::Upper1252(line[i + 2]), line[i + 3]};
        const std::string_view candidate(key, sizeof key);
        if (const int weekday = dayline::ReadWeeklyKey(candidate); weekday >= 0)
            Walk(byWeekday_[static_cast<std::size_t>(weekday)], nextSameWeekday_, take);
        else if (const int monthDay = dayline::ReadMonthlyKey(candidate); monthDay >= 0)
            Walk(byMonthDay_[static_cast<std::size_t>(monthDay)], nextSameMonthDay_, take);
    }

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
        for (; day >= 0; day = next[static_cast<std::size_t>(day)])
            take(static_cast<std::size_t>(day));
    }

    std::array<int, std::size_t{100} * 100>
        byDate_;  // day * 100 + month: the first day with that date key
    std::array<int, 10> byWeekday_;
    std::array<int, 100> byMonthDay_;
    std::vector<int> nextSameDate_, nextSameWeekday_, nextSameMonthDay_;
};

// The view of one day as it is written: its keys, as FormatDate gives them for the window's
// today, and its running total.
struct DayView {
    std::string weeklyKey, monthlyKey, dateKey;
    int scanTotal = 0;
    std::string text;
    std::optional<DayTextWriter> writer;
};

// The keys that select every line some open day still takes: the days' own keys when few enough
// for the scan's filter, else parts that all of them hold. Rules fall on days by their key
// columns, which hold the Easter prefix or > or <. Counted first on bit sets, since it is asked
// each time a day is full, and the texts made only for the choice.
std::vector<std::string> FilterKeysOf(std::span<const CalendarDate> days,
                                      const std::vector<bool>& open) {
    std::array<std::uint32_t, 13> datesOfMonth{};  // bit d of month m: d.m. is open
    std::uint32_t weekdays = 0, monthDays = 0, months = 0;
    for (std::size_t d = 0; d < days.size(); ++d) {
        const CalendarDate& date = days[d];
        if (!open[d] || date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31 ||
            date.weekday < 0 || date.weekday > 6)
            continue;
        datesOfMonth[static_cast<std::size_t>(date.month)] |= 1u << date.day;
        weekdays |= 1u << date.weekday;
        monthDays |= 1u << date.day;
        months |= 1u << date.month;
    }
    if (months == 0)
        return {};
    int dateCount = 0;
    for (const std::uint32_t dates : datesOfMonth) dateCount += std::popcount(dates);
    // For one day the rules that can fall on it are few: its weekday after > or <, and its own
    // Easter rule.
    std::vector<std::string> keys = {std::string(dayrule::kEasterPrefix), ">", "<"};
    if (std::count(open.begin(), open.end(), true) == 1) {
        const auto only =
            static_cast<std::size_t>(std::find(open.begin(), open.end(), true) - open.begin());
        const DayRuleSelector selector(days[only]);
        keys.assign(selector.FilterKeys().begin(), selector.FilterKeys().end());
    }
    const int room = dayscan::kMaxFilterKeys - static_cast<int>(keys.size());
    const int weekdayCount = std::popcount(weekdays), monthDayCount = std::popcount(monthDays);
    // From the narrowest to the broadest, the first choice that the filter takes: each day's own
    // date, or the month part .mm. of every date; each weekly key, or their prefix VVV; each
    // monthly key, or KK.
    const bool exactDates = dateCount + 2 <= room;
    const bool exactWeekdays = exactDates && dateCount + weekdayCount + 1 <= room;
    const bool exactMonthDays =
        exactDates && dateCount + (exactWeekdays ? weekdayCount : 1) + monthDayCount <= room;
    const bool monthParts = !exactDates && std::popcount(months) + 2 <= room;

    if (!exactDates && !monthParts) {
        // Keys that almost every line holds are no filter: every line goes to the days, which
        // is what the empty key asks for.
        return {std::string()};
    } else {
        for (int month = 1; month <= 12; ++month) {
            if (monthParts && (months & (1u << month)) != 0)
                keys.push_back(dayline::DateKey(0, month).substr(2));
            for (int day = 1; exactDates && day <= 31; ++day)
                if ((datesOfMonth[static_cast<std::size_t>(month)] & (1u << day)) != 0)
                    keys.push_back(dayline::DateKey(day, month));
        }
    }
    if (exactWeekdays) {
        for (int weekday = 0; weekday < 7; ++weekday)
            if ((weekdays & (1u << weekday)) != 0)
                keys.push_back(dayline::WeeklyKey(weekday));
    } else {
        keys.emplace_back(dayline::kWeeklyPrefix);
    }
    if (exactMonthDays) {
        for (int day = 1; day <= 31; ++day)
            if ((monthDays & (1u << day)) != 0)
                keys.push_back(dayline::MonthlyKey(day));
    } else {
        keys.emplace_back(dayline::kMonthlyPrefix);
    }
    return keys;
}

// Writes every day's view as the lines come: each line that a day selects goes into its text at
// once, in the order read. A day stops taking lines once they reach the limit, as its own
// composition would, and the scan is told to look only for the days still open.
class ManyDaysCollector final : public SelectedLineSink {
  public:
    explicit ManyDaysCollector(std::span<const CalendarDate> days)
        : days_(days),
          index_(days),
          views_(days.size()),
          open_(days.size(), true),
          takenBy_(days.size(), 0) {
        for (std::size_t day = 0; day < days.size(); ++day) {
            DayView& view = views_[day];
            const FixedClock clock(days[day], {});
            FormatDate(clock, view.weeklyKey, DateKind::WeeklyKey);
            FormatDate(clock, view.monthlyKey, DateKind::MonthlyKey);
            view.dateKey = dayline::DateKey(days[day].day, days[day].month);
            view.writer.emplace(view.weeklyKey, view.monthlyKey, view.scanTotal, view.text);
        }
        Renew();
    }
    ManyDaysCollector(const ManyDaysCollector&) = delete;
    ManyDaysCollector& operator=(const ManyDaysCollector&) = delete;

    void SetFile(std::size_t file) { file_ = file; }
    std::span<const std::string_view> Keys() const { return keyViews_; }

    bool SelectedLine(std::string_view line, int countedLength) override {
        ++line_;
        if (const std::optional<dayrule::DayRule> rule = dayrule::ReadDayRule(line)) {
            for (std::size_t day = 0; day < days_.size(); ++day) {
                if (open_[day] && dayrule::FallsOn(*rule, days_[day]))
                    Take(day, line, countedLength, true);
            }
        }
        index_.ForEachDay(line, [&](std::size_t day) { Take(day, line, countedLength, false); });
        // Not while the index is walked: its chains change.
        if (closed_) {
            closed_ = false;
            index_.LinkOpen(days_, open_);
        }
        return true;
    }

    std::optional<std::span<const std::string_view>> NarrowedKeys() override {
        if (!narrowed_)
            return std::nullopt;
        narrowed_ = false;
        if (!Renew())
            return std::nullopt;
        return Keys();
    }

    // The days' texts, each ended as the composer ends it.
    std::vector<std::string> Finish() {
        std::vector<std::string> texts;
        texts.reserve(views_.size());
        for (DayView& view : views_) {
            view.text += "\r\n";
            texts.push_back(std::move(view.text));
        }
        return texts;
    }

  private:
    void Take(std::size_t day, std::string_view line, int countedLength, bool byRule) {
        // A line that falls on a day by its rule and holds the day's key is taken once.
        if (!open_[day] || takenBy_[day] == line_)
            return;
        takenBy_[day] = line_;
        DayView& view = views_[day];
        // A day that has many lines gets room at once for what a full day's text takes: about the
        // limit, since a line is shown shorter than it is counted. Its text is then seldom moved
        // as it grows, and no more memory is touched than it fills.
        constexpr std::size_t kFullDay = kScanLimit + 256;
        if (view.text.size() >= 512 && view.text.capacity() < kFullDay)
            view.text.reserve(kFullDay);
        if (!view.writer->Add(DayFileTable[file_], line, countedLength,
                              byRule ? std::string_view(view.dateKey) : std::string_view())) {
            open_[day] = false;
            narrowed_ = true;
            closed_ = true;
        }
    }

    // Whether the keys changed.
    bool Renew() {
        std::vector<std::string> keys = FilterKeysOf(days_, open_);
        if (keys == keyTexts_)
            return false;
        keyTexts_ = std::move(keys);
        keyViews_.assign(keyTexts_.begin(), keyTexts_.end());
        return true;
    }

    std::span<const CalendarDate> days_;
    DayKeyIndex index_;
    std::size_t file_ = 0;
    // Never resized: each writer holds its view's keys, total and text.
    std::vector<DayView> views_;
    std::vector<bool> open_;
    std::vector<std::uint64_t> takenBy_;  // the last line taken for each day
    std::uint64_t line_ = 0;
    bool narrowed_ = false;
    bool closed_ = false;  // a day was closed since the index was linked
    std::vector<std::string> keyTexts_;
    std::vector<std::string_view> keyViews_;
};

}  // namespace

std::vector<std::string> ComposeTodayViews(std::string_view folder,
                                           std::span<const CalendarDate> days,
                                           std::span<const std::size_t> files) {
    ManyDaysCollector collector(days);
    for (std::size_t file : files) {
        if (file >= DayFileTable.size())
            continue;
        // Once every day is full, no file has a line to give.
        if (collector.Keys().empty())
            break;
        collector.SetFile(file);
        ScanDayFile(DayFilePath(folder, DayFileTable[file]).c_str(), collector.Keys(), collector);
    }

    return collector.Finish();
}

bool HoldsEntries(std::string_view composed) {
    return composed != "\r\n";
}

}  // namespace almanac
