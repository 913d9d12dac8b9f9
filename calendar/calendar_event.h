// Day-file entries as iCalendar events (libical): what `ics` writes and what `sync` sends. Each
// event is all day, transparent, filed under its day file's category, UTF-8, and carries a UID
// made from the entry's file and line (the same entry gives the same UID in every run and on
// every machine) and the property kAlmikoMark, which marks it as one Almiko made.
#pragma once

#include <libical/ical.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace calendar {

// The years an export may cover. libical writes no date after 3000-12-31, and a one-day event on
// 31.12.3000 ends on a day it cannot write, so the range ends with 2999.
inline constexpr int kFirstYear = 1583;  // the first whole year of the Gregorian calendar
inline constexpr int kLastYear = 2999;

// The years an Easter rule's list of dates covers, from the first year of the export on.
inline constexpr int kRuleYears = 21;

// Marks an event as Almiko's own; its value is the entry's UID without the "@almiko".
inline constexpr const char* kAlmikoMark = "X-ALMIKO-ENTRY";

// What the events of an entry cover.
struct Span {
    int firstYear = 0;  // kFirstYear … kLastYear
    // True: the events of firstYear alone (`ics YEAR`), each UID naming the year. False: open
    // repeats that start in firstYear (a yearly entry in its own year, when it has one), with
    // UIDs that stay the same from year to year.
    bool oneYear = false;
};

// One entry of a day file.
struct Entry {
    std::size_t file = 0;   // index into almanac::DayFileTable
    std::string_view line;  // as read: Windows-1252, no line end
    int copy = 0;           // 0 for the first line of the file with this text, 1 for the next …
};

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// Why an entry gave fewer events than its columns ask for.
enum class LeftOut {
    NoDay,        // no date, weekly or monthly key: the line shows on no day
    NotInYear,    // its date is not in the year (29.02. of a common year)
    YearTooLate,  // its own year is after kLastYear
};

struct EntryEvents {
    // 0–3: on its date, every week, every month; a rule's: its dates, or its yearly repeats
    std::vector<Component> events;
    std::vector<LeftOut> leftOut;
};

// The events of one entry. stamp is the DTSTAMP of every event (UTC date-time).
EntryEvents BuildEvents(const Entry& entry, const Span& span, const icaltimetype& stamp);

// A calendar with Almiko's VERSION, PRODID, CALSCALE and name, and no events yet.
Component NewCalendar();

// Whether a VEVENT carries the mark that BuildEvents puts on every event it makes.
bool HasAlmikoMark(icalcomponent* event);

// Tells the copies of a line in one file apart: Next gives 0 for the first line with a text, 1
// for the second, and so on. Holds a 64-bit hash per distinct line (in a table at most half
// full: 8–16 bytes a line), not the lines, and a count only for lines seen more than once.
class CopyCounter {
  public:
    int Next(std::string_view line);

  private:
    // Inserts hash; false when it was there already.
    bool Insert(std::uint64_t hash);

    std::vector<std::uint64_t> slots_;  // 0 is an empty slot; a hash of 0 is stored as 1
    std::size_t used_ = 0;
    std::unordered_map<std::uint64_t, int> copies_;  // lines seen twice or more: copies so far
};

// FNV-1a: the same bytes give the same number on every machine and in every run.
std::uint64_t StableHash(std::string_view bytes, std::uint64_t hash = 0xcbf29ce484222325ULL);

}  // namespace calendar
