#include "almanac/shipped_lines.h"

#include "almanac/dayfolder.h"
#include "almanac/dayscan.h"

namespace almanac {
namespace {

class LineSet final : public SelectedLineSink {
  public:
    explicit LineSet(std::unordered_set<std::string>& lines) : lines_(lines) {}

    bool SelectedLine(std::string_view line, int countedLength) override {
        // The rest of a long line is no line of its own.
        if (!continued_)
            lines_.emplace(line);
        continued_ = static_cast<std::size_t>(countedLength) <= line.size();
        return true;
    }

  private:
    std::unordered_set<std::string>& lines_;
    bool continued_ = false;
};

}  // namespace

ShippedLines ShippedLines::Read(const std::string& samplesFolder, const DayFile& file) {
    ShippedLines shipped;
    if (samplesFolder.empty() || !IsAlmanacFile(file))
        return shipped;
    LineSet sink(shipped.lines_);
    const std::string_view everyLine[] = {std::string_view()};
    const std::string path = DayFilePath(samplesFolder, file);
    ScanDayFile(path.c_str(), everyLine, sink);
    return shipped;
}

}  // namespace almanac
