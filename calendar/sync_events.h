// The events a calendar keeps for the day files, as the export builds them (open repeats from
// this year on, UIDs that stay with the entry's text and file), and how sync tells whether the
// server's copy of one still shows what the entry asks for.
#pragma once

#include <libical/ical.h>

#include <cstddef>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar_event.h"

namespace calendar {

struct EntryEvent {
    std::string uid;
    std::string summary;  // UTF-8, for the dry run's lines
    calendar::Component event;
    // The start is only where the repeats begin: an earlier start of the same repeats shows the
    // same days from now on (weekly and monthly entries, and yearly ones without a year).
    bool startMayBeEarlier = false;
};

// The events of the chosen day files (indices into almanac::DayFileTable) in folder, repeats
// starting in fromYear. Lines that give no event are summed up on err, a line per day file.
// found tells whether any of the files was there to read; unreadable names the first file that
// is there but could not be read (a folder in its place, no permission), empty when none: its
// entries are unknown, not gone.
std::vector<EntryEvent> DayFileEvents(std::string_view folder, std::span<const std::size_t> files,
                                      int fromYear, std::ostream& err, bool& found,
                                      std::string& unreadable);

// The event as a whole calendar object for the server (UTF-8 iCalendar text).
std::string CalendarObject(const EntryEvent& event);

// Whether a VEVENT on the server is one that sync put there: Almiko's mark and a UID of the
// form sync gives.
bool IsAlmikoEvent(icalcomponent* vevent);

// Whether a VEVENT from the server shows what the wanted event shows: the same text, category,
// mark and repeats, all day, and a start that gives the same days.
bool ShowsSame(icalcomponent* server, const EntryEvent& wanted);

}  // namespace calendar
