// The lines of the almanac files as the program shipped them, to tell the user's own lines of a
// day file from the almanac's. The first start copies the samples in another encoding and with
// other line ends, so lines are compared as the day-file reader reads them: Windows-1252, no
// line end.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "almanac/dayfiles.h"

namespace almanac {

class ShippedLines {
  public:
    // The lines of file's sample in samplesFolder; none when the file is not an almanac file
    // (IsAlmanacFile), the folder is empty or the sample is not there.
    static ShippedLines Read(const std::string& samplesFolder, const DayFile& file);

    // Whether line (as read) is one of the sample's.
    bool Holds(std::string_view line) const { return lines_.count(std::string(line)) != 0; }

  private:
    std::unordered_set<std::string> lines_;
};

}  // namespace almanac
