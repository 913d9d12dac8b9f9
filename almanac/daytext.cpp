#include "almanac/daytext.h"

#include <span>
#include <vector>

#include "almanac/calendar.h"
#include "almanac/datekeys.h"
#include "almanac/dayfolder.h"
#include "almanac/dayline.h"
#include "almanac/dayrule.h"
#include "almanac/dayscan.h"
#include "charset/charset.h"

namespace almanac {

std::string CopyField(std::string_view src, std::size_t start, std::size_t length) {
    return start >= src.size() ? std::string() : std::string(src.substr(start, length));
}

namespace {
constexpr const char* kLineEnd = "\r\n";

std::string_view Field(std::string_view src, std::size_t start, std::size_t length) {
    return start >= src.size() ? std::string_view() : src.substr(start, length);
}
}  // namespace

bool DayTextWriter::Add(const DayFile& file, std::string_view line, int countedLength,
                        std::string_view ruleDate) {
    if (scanTotal_ >= kScanLimit)
        return false;
    if (headed_ != &file) {
        result_ += kLineEnd;
        result_ += file.heading;
        result_ += kLineEnd;
        headed_ = &file;
    }
    using namespace dayline;
    if (!ruleDate.empty()) {
        result_ += ruleDate;
    } else {
        // The fields as CopyField gives them, without a copy of their own.
        const std::string_view date = Field(line, kDateColumn, kDateWidth);
        if (date != kNoDate)
            result_ += date;
        const std::string_view year = Field(line, kYearColumn, kYearWidth);
        if (year != kNoYear && year != weeklyKey_ && year != monthlyKey_)
            result_ += year;
    }
    result_ += ' ';
    result_ += Field(line, kTextColumn, kLineLimit + 1);
    result_ += kLineEnd;
    scanTotal_ += countedLength;
    // The line that reaches the limit is the last one taken: stopping here is what testing every
    // later line against the total would give, without reading on.
    return scanTotal_ < kScanLimit;
}

DayRuleSelector::DayRuleSelector(const CalendarDate& day)
    : day_(day), dateKey_(dayline::DateKey(day.day, day.month)) {
    const std::string_view code =
        dayrule::kWeekdayCodes[static_cast<std::size_t>(((day.weekday % 7) + 7) % 7)];
    after_ = ">" + std::string(code);
    before_ = "<" + std::string(code);
    filterKeys_ = {after_, before_};
    // Most days of the year are out of an Easter rule's reach and need no key for it.
    if (day.year >= dayrule::kFirstEasterYear && day.year <= dayrule::kLastEasterYear &&
        day.month >= 1 && day.month <= 12 && day.day >= 1 &&
        day.day <= DaysInMonth(day.year, day.month)) {
        const dayline::DayMonth easter = dayrule::EasterSunday(day.year);
        const long offset = dayrule::DayNumber(day.year, day.month, day.day) -
                            dayrule::DayNumber(day.year, easter.month, easter.day);
        if (offset >= -dayrule::kMostEasterOffset && offset <= dayrule::kMostEasterOffset) {
            dayrule::DayRule rule;
            rule.offset = static_cast<int>(offset);
            easter_ = dayrule::RuleKey(rule).substr(0, 7);
            filterKeys_.push_back(easter_);
            if (offset == 0) {
                easterZero_ = "PAAS-00";
                filterKeys_.push_back(easterZero_);
            }
        }
    }
}

bool DayRuleSelector::Selects(std::string_view line) const {
    const std::optional<dayrule::DayRule> rule = dayrule::ReadDayRule(line);
    return rule && dayrule::FallsOn(*rule, day_);
}

std::optional<CalendarDate> ShownDay(const CalendarDate& today, std::string_view dayKey) {
    const std::optional<dayline::DayMonth> date = dayline::ReadDateKey(dayKey);
    if (!date || dayKey.size() != dayline::kDateWidth || date->month < 1 || date->month > 12 ||
        date->day < 1 || date->day > DaysInMonth(today.year, date->month))
        return std::nullopt;
    const long distance = dayrule::DayNumber(today.year, date->month, date->day) -
                          dayrule::DayNumber(today.year, today.month, today.day);
    const int weekday = static_cast<int>(((today.weekday + distance) % 7 + 7) % 7);
    return CalendarDate{today.year, date->month, date->day, weekday};
}

namespace {

// Until the weekly and monthly keys are set they hold these mixed-case texts, which no
// upper-cased line contains.
constexpr const char* kNoWeeklyKey = "xXxX";
constexpr const char* kNoMonthlyKey = "XxXx";

// Hands the selected lines of one day file to the writer. With rules, the scan also delivers the
// lines that only hold a rule's key text: each is taken when its rule falls on the day, or when
// it holds one of the view's own keys, and left out otherwise.
class FileComposer final : public SelectedLineSink {
  public:
    FileComposer(const DayFile& file, DayTextWriter& writer, const DayRuleSelector* rules,
                 std::span<const std::string_view> keys)
        : file_(file), writer_(writer), rules_(rules), keys_(keys) {}

    bool SelectedLine(std::string_view line, int countedLength) override {
        if (rules_ == nullptr)
            return writer_.Add(file_, line, countedLength);
        if (rules_->Selects(line))
            return writer_.Add(file_, line, countedLength, rules_->DateKey());
        const std::string upper = charset::Upper1252Copy(line);
        for (const std::string_view key : keys_)
            if (upper.find(key) != std::string::npos)
                return writer_.Add(file_, line, countedLength);
        return true;
    }

  private:
    const DayFile& file_;
    DayTextWriter& writer_;
    const DayRuleSelector* rules_;
    std::span<const std::string_view> keys_;
};

}  // namespace

void ComposeDayText(const Clock& clock, std::string_view folder, std::string_view dayKey,
                    bool search, bool periodic, int& scanTotal, std::string& out) {
    // The window keeps its key as a C string: nothing after a NUL is part of it.
    dayKey = dayKey.substr(0, dayKey.find('\0'));

    std::string weeklyKey = kNoWeeklyKey;
    std::string monthlyKey = kNoMonthlyKey;
    if (periodic) {
        FormatDate(clock, weeklyKey, DateKind::WeeklyKey);
        FormatDate(clock, monthlyKey, DateKind::MonthlyKey);
    }

    // Built apart from out, so that a key that lives in out stays valid while it is used.
    std::string result;
    if (search) {
        result += kSearchTitle;
        result += dayKey;
        result += kLineEnd;
    }

    // The sentinels never match an upper-cased line, so only real keys are handed to the scan.
    const std::string_view periodicKeys[] = {dayKey, weeklyKey, monthlyKey};
    const std::span<const std::string_view> keys(periodicKeys, periodic ? 3 : 1);

    // Today's view and another day's have a day on which rules fall; a search has none.
    std::optional<DayRuleSelector> rules;
    if (periodic)
        rules.emplace(clock.Today());
    else if (!search)
        if (const std::optional<CalendarDate> day = ShownDay(clock.Today(), dayKey))
            rules.emplace(*day);
    std::vector<std::string_view> scanKeys(keys.begin(), keys.end());
    if (rules)
        scanKeys.insert(scanKeys.end(), rules->FilterKeys().begin(), rules->FilterKeys().end());

    DayTextWriter writer(weeklyKey, monthlyKey, scanTotal, result);
    for (const std::size_t index : kEveryDayFile) {
        if (scanTotal >= kScanLimit)
            break;
        const DayFile& file = DayFileTable[index];
        FileComposer composer(file, writer, rules ? &*rules : nullptr, keys);
        if (ScanDayFile(DayFilePath(folder, file).c_str(), scanKeys, composer) ==
            ScanOutcome::Stopped)
            break;
    }

    result += kLineEnd;
    out = std::move(result);
}

}  // namespace almanac
