#include "almanac/daytext.h"

#include <span>

#include "almanac/datekeys.h"
#include "almanac/dayfolder.h"
#include "almanac/dayline.h"
#include "almanac/dayscan.h"

namespace almanac {

std::string CopyField(std::string_view src, std::size_t start, std::size_t length) {
    if (start >= src.size())
        return {};
    return std::string(src.substr(start, length));
}

namespace {
constexpr const char* kLineEnd = "\r\n";
}  // namespace

bool DayTextWriter::Add(const DayFile& file, std::string_view line, int countedLength) {
    if (scanTotal_ >= kScanLimit)
        return false;
    if (headed_ != &file) {
        result_ += kLineEnd;
        result_ += file.heading;
        result_ += kLineEnd;
        headed_ = &file;
    }
    using namespace dayline;
    const std::string date = CopyField(line, kDateColumn, kDateWidth);
    if (date != kNoDate)
        result_ += date;
    const std::string year = CopyField(line, kYearColumn, kYearWidth);
    if (year != kNoYear && year != weeklyKey_ && year != monthlyKey_)
        result_ += year;
    result_ += ' ';
    result_.append(CopyField(line, kTextColumn, kLineLimit + 1));
    result_ += kLineEnd;
    // The total stays far below the 16-bit limit: it is under 8000 here and a piece counts at
    // most 1024.
    scanTotal_ = static_cast<std::int16_t>(scanTotal_ + countedLength);
    // The line that reaches the limit is the last one taken: stopping here is what testing every
    // later line against the total would give, without reading on.
    return scanTotal_ < kScanLimit;
}

namespace {

// Until the weekly and monthly keys are set they hold these mixed-case texts, which no
// upper-cased line contains.
constexpr const char* kNoWeeklyKey = "xXxX";
constexpr const char* kNoMonthlyKey = "XxXx";

// Hands the selected lines of one day file to the writer.
class FileComposer final : public SelectedLineSink {
  public:
    FileComposer(const DayFile& file, DayTextWriter& writer) : file_(file), writer_(writer) {}

    bool SelectedLine(std::string_view line, int countedLength) override {
        return writer_.Add(file_, line, countedLength);
    }

  private:
    const DayFile& file_;
    DayTextWriter& writer_;
};

}  // namespace

void ComposeDayText(const Clock& clock, std::string_view folder, std::string_view dayKey,
                    bool search, bool periodic, std::int16_t& scanTotal, std::string& out) {
    // The window keeps its key as a C string: nothing after a NUL is part of it.
    dayKey = dayKey.substr(0, dayKey.find('\0'));

    std::string weeklyKey = kNoWeeklyKey;
    std::string monthlyKey = kNoMonthlyKey;
    if (periodic) {
        FormatDate(clock, weeklyKey, kWeeklyKey);
        FormatDate(clock, monthlyKey, kMonthlyKey);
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

    DayTextWriter writer(weeklyKey, monthlyKey, scanTotal, result);
    for (const std::size_t index : kEveryDayFile) {
        if (scanTotal >= kScanLimit)
            break;
        const DayFile& file = DayFileTable[index];
        FileComposer composer(file, writer);
        if (ScanDayFile(DayFilePath(folder, file).c_str(), keys, composer) == ScanOutcome::Stopped)
            break;
    }

    result += kLineEnd;
    out = std::move(result);
}

}  // namespace almanac
