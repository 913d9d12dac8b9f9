// Calendar export: every entry of the day files as an iCalendar event of one year, built with
// libical. A line gives an event for each way it shows: on its date, every week on its weekday,
// every month on its day.
#include <libical/ical.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>

#include "almanac/calendar.h"
#include "almanac/dayentry.h"
#include "almanac/dayfolder.h"
#include "almanac/dayscan.h"
#include "almanac/daytext.h"
#include "charset/literal.h"
#include "cli/cli.h"
#include "cli/commands.h"

namespace cli {
namespace {

constexpr const char* kWeekdays[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

constexpr int kFirstYear = 1583;  // the first whole year of the Gregorian calendar
constexpr int kLastYear = 9999;

constexpr std::string_view kBadYear = "Vuoden pitää olla luku 1583–9999.\n"_ansi;
constexpr std::string_view kNotThisYear = " ei ole vuonna "_ansi;
constexpr std::string_view kNoDay =
    "rivillä ei ole päiväystä eikä viikko- tai kuukausiavainta (katso almiko-cli check)"_ansi;
constexpr std::string_view kLeftOut = "; merkintä jätettiin pois\n"_ansi;

// FNV-1a: the same bytes give the same number on every machine and in every run.
std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash = 0xcbf29ce484222325ULL) {
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

struct Calendar {
    icalcomponent* component = icalcomponent_new_vcalendar();
    ~Calendar() { icalcomponent_free(component); }
};

icaltimetype Date(int year, int month, int day) {
    icaltimetype date = icaltime_null_date();
    date.year = year;
    date.month = month;
    date.day = day;
    date.is_date = 1;
    return date;
}

// Collects the events of one day file, line by line.
class FileExport final : public almanac::SelectedLineSink {
  public:
    FileExport(const CommandContext& context, std::size_t file, int year, icalcomponent* calendar,
               const icaltimetype& stamp)
        : context_(context), file_(file), year_(year), calendar_(calendar), stamp_(stamp) {}

    bool SelectedLine(std::string_view line, int countedLength) override {
        const int number = line_;
        // A piece that ended with its LF counts it; the next piece is then a new line.
        if (static_cast<std::size_t>(countedLength) > line.size())
            ++line_;
        if (line.find_first_not_of(" \t") == std::string_view::npos)
            return true;
        // The same line written twice is two entries: each copy is told apart by its place
        // among the copies, which lines added or removed elsewhere do not change.
        const int copy = copies_[std::string(line)]++;
        const almanac::DayEntry entry = almanac::ReadDayEntry(line);
        bool exported = false;
        if (entry.dated) {
            if (entry.day <= almanac::DaysInMonth(year_, entry.month)) {
                Add(line, copy, 'Y', Date(year_, entry.month, entry.day), nullptr, entry);
            } else {
                Note(number, almanac::dayline::DateKey(entry.day, entry.month) +
                                 std::string(kNotThisYear) + std::to_string(year_));
            }
            exported = true;
        }
        if (entry.weekday >= 0) {
            // The first day of the year on that weekday; libical counts Sunday as 1.
            icaltimetype first = Date(year_, 1, 1);
            first.day += (entry.weekday - (icaltime_day_of_week(first) - 1) + 7) % 7;
            const std::string rule = std::string("FREQ=WEEKLY;BYDAY=") + kWeekdays[entry.weekday];
            Add(line, copy, 'W', first, rule.c_str(), entry);
            exported = true;
        }
        if (entry.monthDay > 0) {
            // January has every day of the month.
            const std::string rule = "FREQ=MONTHLY;BYMONTHDAY=" + std::to_string(entry.monthDay);
            Add(line, copy, 'M', Date(year_, 1, entry.monthDay), rule.c_str(), entry);
            exported = true;
        }
        if (!exported)
            Note(number, std::string(kNoDay));
        return true;
    }

  private:
    void Add(std::string_view line, int copy, char kind, const icaltimetype& start,
             const char* rule, const almanac::DayEntry& entry) {
        icalcomponent* event = icalcomponent_new_vevent();
        std::string uidSource = std::string(almanac::DayFileTable[file_].fileName) + '\n';
        uidSource += line;
        uidSource += '\n' + std::to_string(copy) + kind;
        char uid[64];
        std::snprintf(uid, sizeof uid, "%016llx-%d@almiko",
                      static_cast<unsigned long long>(Fnv1a(uidSource)), year_);
        icalcomponent_add_property(event, icalproperty_new_uid(uid));
        icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp_));
        icalcomponent_add_property(event, icalproperty_new_dtstart(start));
        icaltimetype end = start;
        icaltime_adjust(&end, 1, 0, 0, 0);
        icalcomponent_add_property(event, icalproperty_new_dtend(end));
        if (rule != nullptr) {
            std::string until = std::string(rule) + ";UNTIL=" + std::to_string(year_) + "1231";
            icalcomponent_add_property(
                event, icalproperty_new_rrule(icalrecurrencetype_from_string(until.c_str())));
        }
        std::string summary = TerminalText(entry.text);
        if (entry.year > 0 && kind == 'Y')
            summary += " (" + std::to_string(entry.year) + ")";
        const std::string category = TerminalText(almanac::DayFileTable[file_].category);
        if (summary.find_first_not_of(' ') == std::string::npos)
            summary = category;
        icalcomponent_add_property(event, icalproperty_new_summary(summary.c_str()));
        icalcomponent_add_property(event, icalproperty_new_categories(category.c_str()));
        icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
        icalcomponent_add_component(calendar_, event);
    }

    void Note(int line, const std::string& what1252) {
        context_.err << TerminalText(std::string(almanac::DayFileTable[file_].fileName) + ":" +
                                     std::to_string(line) + ": " + what1252 +
                                     std::string(kLeftOut));
    }

    const CommandContext& context_;
    std::size_t file_;
    int year_;
    icalcomponent* calendar_;
    icaltimetype stamp_;
    int line_ = 1;
    std::map<std::string, int> copies_;
};

bool ParseYear(std::string_view text, int& year) {
    if (text.size() != 4)
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), year);
    return error == std::errc() && end == text.data() + text.size() && year >= kFirstYear &&
           year <= kLastYear;
}

}  // namespace

int Ics(const CommandContext& context, std::span<const std::string> operands) {
    int year = context.clock.Today().year;
    if (!operands.empty() && !ParseYear(operands[0], year)) {
        context.err << TerminalText(kBadYear);
        return kRefused;
    }

    Calendar calendar;
    icalcomponent_add_property(calendar.component, icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.component,
                               icalproperty_new_prodid("-//Almiko//almiko-cli//FI"));
    icalcomponent_add_property(calendar.component, icalproperty_new_calscale("GREGORIAN"));
    icalproperty* name = icalproperty_new_x("Almiko");
    icalproperty_set_x_name(name, "X-WR-CALNAME");
    icalcomponent_add_property(calendar.component, name);

    const icaltimetype stamp =
        icaltime_from_timet_with_zone(std::time(nullptr), 0, icaltimezone_get_utc_timezone());
    const std::string_view everyLine[] = {std::string_view()};
    for (std::size_t file = 0; file < almanac::DayFileTable.size(); ++file) {
        FileExport sink(context, file, year, calendar.component, stamp);
        almanac::ScanDayFile(
            almanac::DayFilePath(context.folder, almanac::DayFileTable[file]).c_str(), everyLine,
            sink);
    }

    char* text = icalcomponent_as_ical_string_r(calendar.component);
    context.out << text;
    icalmemory_free_buffer(text);
    return kSuccess;
}

}  // namespace cli
