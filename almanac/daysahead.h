// The today views of many days at once, for a look at the days ahead and for a reminder: every
// day file is read once, whatever the number of days.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "almanac/clock.h"
#include "almanac/dayfiles.h"

namespace almanac {

// For each day, the text ComposeDayText gives for today's view on that day (its date key with its
// weekly and monthly keys), from the given files of folder in the given order (an empty folder is
// the working folder). The lines of a day are those of that day alone; the 8000 limit counts
// for each day on its own.
std::vector<std::string> ComposeTodayViews(std::string_view folder,
                                           std::span<const CalendarDate> days,
                                           std::span<const std::size_t> files = kEveryDayFile);

// Whether a composed text holds any line of a day file: without one it is only the final empty
// line.
bool HoldsEntries(std::string_view composed);

}  // namespace almanac
