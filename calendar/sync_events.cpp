#include "calendar/sync_events.h"

#include <sys/stat.h>

#include <ctime>
#include <string>

#include "almanac/dayentry.h"
#include "almanac/dayfiles.h"
#include "almanac/dayfolder.h"
#include "almanac/dayscan.h"

namespace calendar {
namespace {

constexpr std::string_view kOwnUidEnd = "@almiko";

std::string PropertyText(icalcomponent* component, icalproperty_kind kind) {
    icalproperty* property = icalcomponent_get_first_property(component, kind);
    const char* text = property != nullptr ? icalproperty_get_value_as_string(property) : nullptr;
    return text != nullptr ? text : "";
}

// Every value of a property the event may hold more than once (the dates of RDATE), in order.
std::string PropertyTexts(icalcomponent* component, icalproperty_kind kind) {
    std::string texts;
    for (icalproperty* property = icalcomponent_get_first_property(component, kind);
         property != nullptr; property = icalcomponent_get_next_property(component, kind)) {
        const char* text = icalproperty_get_value_as_string(property);
        texts += text != nullptr ? text : "";
        texts += '\n';
    }
    return texts;
}

std::string OwnMark(icalcomponent* vevent) {
    for (icalproperty* property = icalcomponent_get_first_property(vevent, ICAL_X_PROPERTY);
         property != nullptr; property = icalcomponent_get_next_property(vevent, ICAL_X_PROPERTY)) {
        const char* name = icalproperty_get_x_name(property);
        if (name != nullptr && std::string_view(name) == calendar::kAlmikoMark) {
            const char* value = icalproperty_get_x(property);
            return value != nullptr ? value : "";
        }
    }
    return {};
}

// Collects the events of one day file, line by line, as the export takes its lines.
class FileEvents final : public almanac::SelectedLineSink {
  public:
    FileEvents(std::size_t file, const calendar::Span& span, const icaltimetype& stamp,
               std::vector<EntryEvent>& events)
        : file_(file), span_(span), stamp_(stamp), events_(events) {}

    bool SelectedLine(std::string_view line, int countedLength) override {
        const bool continued = continued_;
        // A piece that did not end with its LF is followed by the rest of its line, which is no
        // entry of its own.
        continued_ = static_cast<std::size_t>(countedLength) <= line.size();
        if (continued || line.find_first_not_of(" \t") == std::string_view::npos)
            return true;
        const calendar::Entry entry{file_, line, copies_.Next(line)};
        calendar::EntryEvents made = calendar::BuildEvents(entry, span_, stamp_);
        leftOut_ += static_cast<int>(made.leftOut.size());
        const bool ownYear = almanac::ReadDayEntry(line).year > 0;
        for (calendar::Component& event : made.events) {
            EntryEvent wanted;
            wanted.uid = icalcomponent_get_uid(event.get());
            const char* summary = icalcomponent_get_summary(event.get());
            wanted.summary = summary != nullptr ? summary : "";
            const icalproperty* rule =
                icalcomponent_get_first_property(event.get(), ICAL_RRULE_PROPERTY);
            wanted.startMayBeEarlier =
                rule != nullptr &&
                (icalproperty_get_rrule(rule).freq != ICAL_YEARLY_RECURRENCE || !ownYear);
            wanted.event = std::move(event);
            events_.push_back(std::move(wanted));
        }
        return true;
    }

    int LeftOut() const { return leftOut_; }

  private:
    std::size_t file_;
    const calendar::Span& span_;
    const icaltimetype& stamp_;
    std::vector<EntryEvent>& events_;
    calendar::CopyCounter copies_;
    bool continued_ = false;
    int leftOut_ = 0;
};

}  // namespace

std::vector<EntryEvent> DayFileEvents(std::string_view folder, std::span<const std::size_t> files,
                                      int fromYear, std::ostream& err, bool& found,
                                      std::string& unreadable) {
    std::vector<EntryEvent> events;
    found = false;
    unreadable.clear();
    const calendar::Span span{fromYear, false};
    const icaltimetype stamp =
        icaltime_from_timet_with_zone(std::time(nullptr), 0, icaltimezone_get_utc_timezone());
    const std::string_view everyLine[] = {std::string_view()};
    for (const std::size_t file : files) {
        FileEvents sink(file, span, stamp, events);
        const char* name = almanac::DayFileTable[file].fileName;
        const std::string path = almanac::DayFilePath(folder, almanac::DayFileTable[file]);
        if (almanac::ScanDayFile(path.c_str(), everyLine, sink) != almanac::ScanOutcome::Missing) {
            found = true;
        } else if (struct stat status{}; stat(path.c_str(), &status) == 0 && unreadable.empty()) {
            unreadable = name;  // there, but it gave no line
        }
        if (sink.LeftOut() > 0) {
            err << "almiko-cli sync: " << name << ": " << sink.LeftOut()
                << " merkintää ei näy missään päivässä ja jäi pois (katso almiko-cli check)\n";
        }
    }
    return events;
}

std::string CalendarObject(const EntryEvent& event) {
    const calendar::Component object = calendar::NewCalendar();
    icalcomponent_add_component(object.get(), icalcomponent_new_clone(event.event.get()));
    char* text = icalcomponent_as_ical_string_r(object.get());
    std::string copy = text;
    icalmemory_free_buffer(text);
    return copy;
}

bool IsAlmikoEvent(icalcomponent* vevent) {
    const char* uid = icalcomponent_get_uid(vevent);
    return uid != nullptr && std::string_view(uid).ends_with(kOwnUidEnd) && HasAlmikoMark(vevent);
}

bool ShowsSame(icalcomponent* server, const EntryEvent& wanted) {
    icalcomponent* event = wanted.event.get();
    // An entry repeats by one RRULE, or (a day that moves with Easter) by its list of dates.
    const bool repeats = icalcomponent_count_properties(event, ICAL_RRULE_PROPERTY) == 1;
    if (icalcomponent_count_properties(server, ICAL_RRULE_PROPERTY) != (repeats ? 1 : 0) ||
        PropertyTexts(server, ICAL_RDATE_PROPERTY) != PropertyTexts(event, ICAL_RDATE_PROPERTY))
        return false;
    for (const icalproperty_kind kind : {ICAL_SUMMARY_PROPERTY, ICAL_CATEGORIES_PROPERTY,
                                         ICAL_TRANSP_PROPERTY, ICAL_RRULE_PROPERTY}) {
        if (kind == ICAL_RRULE_PROPERTY && !repeats)
            continue;
        if (icalcomponent_count_properties(server, kind) != 1 ||
            PropertyText(server, kind) != PropertyText(event, kind)) {
            return false;
        }
    }
    if (OwnMark(server) != OwnMark(event))
        return false;
    const icaltimetype start = icalcomponent_get_dtstart(server);
    const icaltimetype wantedStart = icalcomponent_get_dtstart(event);
    const icaltimetype end = icalcomponent_get_dtend(server);
    icaltimetype dayAfter = start;
    icaltime_adjust(&dayAfter, 1, 0, 0, 0);
    if (!start.is_date || !end.is_date || icaltime_compare_date_only(end, dayAfter) != 0)
        return false;
    const int order = icaltime_compare_date_only(start, wantedStart);
    if (order == 0)
        return true;
    if (!wanted.startMayBeEarlier || order > 0)
        return false;
    // An earlier start of the same repeats: the same weekday, day of the month or date.
    const icalrecurrencetype rule =
        icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY)
            ? icalproperty_get_rrule(icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY))
            : icalrecurrencetype{};
    if (rule.freq == ICAL_WEEKLY_RECURRENCE)
        return icaltime_day_of_week(start) == icaltime_day_of_week(wantedStart);
    if (rule.freq == ICAL_MONTHLY_RECURRENCE)
        return start.day == wantedStart.day;
    return start.month == wantedStart.month && start.day == wantedStart.day;
}

}  // namespace calendar
