// The calendar export as text: Almiko's calendar head, then the events of each entry as they
// are made, then the end. The command writes the pieces as they come, so that an export of any
// size stays within a few entries' memory.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar_event.h"

namespace calendar {

inline constexpr std::string_view kCalendarEnd = "END:VCALENDAR\r\n";

class IcsExport {
  public:
    // stamp is the moment of the export, the DTSTAMP of every event.
    IcsExport(const Span& span, std::time_t stamp) : span_(span), stamp_(stamp) {}

    // The calendar's own lines, up to its first event.
    std::string Head() const;

    // Appends the events of one entry to out; says why it gave fewer than its columns ask for.
    std::vector<LeftOut> AppendEvents(const Entry& entry, std::string& out) const;

  private:
    Span span_;
    std::time_t stamp_;
};

}  // namespace calendar
