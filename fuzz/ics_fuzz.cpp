// The calendar export on day files made of the input. Input: one byte saying which of the five
// files hold the content and whether the export is of one year, two bytes choosing the year,
// then the content. The output must read back as a calendar whose every event is one whole day
// of a date the calendar has, in the year exported when there is one.
#include <libical/ical.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "almanac/clock.h"
#include "almanac/dayfiles.h"
#include "calendar/calendar_event.h"
#include "cli/cli.h"
#include "cli/commands.h"
#include "fuzz/fuzz_file.h"

namespace {

// The calendar library writes a date it cannot hold as 00000000; only the date properties are
// looked at, since an entry's own text may hold those digits.
bool HasZeroDate(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + start, end - start);
        if ((line.starts_with("DTSTART") || line.starts_with("DTEND") ||
             line.starts_with("RRULE")) &&
            line.find("00000000") != std::string_view::npos)
            return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    const unsigned flags = data[0];
    const int span = calendar::kLastYear - calendar::kFirstYear + 1;
    const int year = calendar::kFirstYear + (data[1] << 8 | data[2]) % span;
    const std::string_view content(reinterpret_cast<const char*>(data) + 3, size - 3);

    const std::string& folder = fuzz::WorkDirectory();
    for (std::size_t i = 0; i < almanac::DayFileTable.size(); ++i) {
        const std::string path = folder + "/" + almanac::DayFileTable[i].fileName;
        if (flags & (1u << i))
            fuzz::WriteFile(path, content);
        else
            unlink(path.c_str());
    }
    const bool oneYear = (flags & 0x20) != 0;
    std::vector<std::string> args = {"-d", folder, "ics"};
    if (oneYear)
        args.push_back(std::to_string(year));
    // An open export starts in the clock's year.
    const almanac::FixedClock clock({oneYear ? 2024 : year, 2, 5, 1}, {12, 0, 0});
    // The export in this process, not as a helper program.
    static constexpr cli::HelperHandler kLinked[] = {{"ics", cli::Ics}};
    std::ostringstream out, err;
    if (cli::RunCli(args, clock, out, err, {.path = {}, .linked = kLinked}) != 0)
        std::abort();

    const std::string text = out.str();
    if (HasZeroDate(text))
        std::abort();
    icalcomponent* calendar = icalparser_parse_string(text.c_str());
    if (calendar == nullptr)
        std::abort();
    for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
         event != nullptr;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        const icaltimetype start = icalcomponent_get_dtstart(event);
        const icaltimetype end = icalcomponent_get_dtend(event);
        if (!start.is_date || !icaltime_is_valid_time(start) || !icaltime_is_valid_time(end) ||
            icaltime_compare(icaltime_add(start, icaldurationtype_from_int(86400)), end) != 0)
            std::abort();
        if (start.day > icaltime_days_in_month(start.month, start.year))
            std::abort();
        if (oneYear && start.year != year)
            std::abort();
        if (!calendar::HasAlmikoMark(event))
            std::abort();
    }
    icalcomponent_free(calendar);
    return 0;
}
