#include "calendar/ics_export.h"

namespace calendar {

std::string IcsExport::Head() const {
    const Component envelope = NewCalendar();
    char* whole = icalcomponent_as_ical_string_r(envelope.get());
    std::string text = whole;
    icalmemory_free_buffer(whole);
    if (text.ends_with(kCalendarEnd))
        text.resize(text.size() - kCalendarEnd.size());
    return text;
}

std::vector<LeftOut> IcsExport::AppendEvents(const Entry& entry, std::string& out) const {
    const icaltimetype stamp =
        icaltime_from_timet_with_zone(stamp_, 0, icaltimezone_get_utc_timezone());
    EntryEvents made = BuildEvents(entry, span_, stamp);
    for (const Component& event : made.events) {
        char* text = icalcomponent_as_ical_string_r(event.get());
        out += text;
        icalmemory_free_buffer(text);
    }
    return std::move(made.leftOut);
}

}  // namespace calendar
