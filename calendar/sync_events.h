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
    std::string uid;       // the event's UID on the server (the sync plan may give it a kept one)
    std::string entryUid;  // the UID the entry's line gives by itself
    std::string summary;   // UTF-8, for the dry run's lines
    calendar::Component event;
    // The start is only where the repeats begin: an earlier start of the same repeats shows the
    // same days from now on (weekly and monthly entries, and yearly ones without a year).
    bool startMayBeEarlier = false;
    // The entry it comes from: its day file (index into almanac::DayFileTable), its line as read
    // (Windows-1252, no line end), the line's number in the file, the copy among lines of the same
    // text, and the event's place among the line's events.
    std::size_t file = 0;
    std::string line;
    int lineNumber = 0;
    int copy = 0;
    int position = 0;
};

// What sync reads: the chosen day files (indices into almanac::DayFileTable) in folder, repeats
// starting in fromYear. When samples names the folder of the shipped sample files, the lines of
// an almanac file that its sample holds are left out: only the user's own lines go.
struct DayFileChoice {
    std::string_view folder;
    std::span<const std::size_t> files;
    int fromYear = 0;
    std::string samples;
};

struct DayFileRead {
    std::vector<EntryEvent> events;
    bool found = false;                // any of the files was there to read
    std::vector<std::size_t> missing;  // chosen files that are not there at all
    // The first chosen file that is there but cannot be read as a day file (a folder or a
    // dangling link in its place, no permission, UTF-16, rewritten all the time it was read), and
    // why, in Finnish; empty when none. Its entries are unknown, not gone.
    std::string unreadable;
    std::string why;
};

// Reads the events of the chosen files. A file that changes while it is read (its size, time or
// inode differ after the read) is read again, a few times at most. Lines that give no event are
// summed up on err, a line per day file.
DayFileRead ReadDayFileEvents(const DayFileChoice& choice, std::ostream& err);

// The events one line of a day file gives, as ReadDayFileEvents makes them.
std::vector<EntryEvent> LineEvents(std::size_t file, std::string_view line, int copy, int fromYear);

// The event as a whole calendar object for the server (UTF-8 iCalendar text), under uid (with
// its mark) when one is given: an edited entry keeps its event's UID.
std::string CalendarObject(const EntryEvent& event, const std::string& uid = {});

// Whether a VEVENT on the server is one that sync put there: Almiko's mark and a UID of the
// form sync gives.
bool IsAlmikoEvent(icalcomponent* vevent);

// Whether a VEVENT from the server shows what the wanted event shows: the same text (blanks and
// tabs at its end do not count: servers drop them), category, mark and repeats, all day, and a
// start that gives the same days.
bool ShowsSame(icalcomponent* server, const EntryEvent& wanted);

}  // namespace calendar
