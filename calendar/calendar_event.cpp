#include "calendar/calendar_event.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <utility>

#include "almanac/calendar.h"
#include "almanac/dayentry.h"
#include "almanac/dayfiles.h"
#include "almanac/dayrule.h"
#include "charset/charset.h"

namespace calendar {
namespace {

constexpr const char* kWeekdays[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

icaltimetype Date(int year, int month, int day) {
    icaltimetype date = icaltime_null_date();
    date.year = year;
    date.month = month;
    date.day = day;
    date.is_date = 1;
    return date;
}

// Builds the events of one entry in turn.
class EventMaker {
  public:
    EventMaker(const Entry& entry, const Span& span, const icaltimetype& stamp)
        : entry_(entry),
          span_(span),
          stamp_(stamp),
          fields_(almanac::ReadDayEntry(entry.line)),
          category_(charset::TerminalText(almanac::DayFileTable[entry.file].category)) {}

    EntryEvents Make() {
        if (const std::optional<almanac::dayrule::DayRule> rule =
                almanac::dayrule::ReadDayRule(entry_.line)) {
            Ruled(*rule);
            return std::move(result_);
        }
        bool shows = false;
        if (fields_.dated) {
            shows = true;
            Dated();
        }
        if (fields_.weekday >= 0) {
            shows = true;
            // The first day of the year on that weekday; libical counts Sunday as 1.
            icaltimetype first = Date(span_.firstYear, 1, 1);
            first.day += (fields_.weekday - (icaltime_day_of_week(first) - 1) + 7) % 7;
            Add('W', first, std::string("FREQ=WEEKLY;BYDAY=") + kWeekdays[fields_.weekday]);
        }
        if (fields_.monthDay > 0) {
            shows = true;
            // January has every day of the month.
            Add('M', Date(span_.firstYear, 1, fields_.monthDay),
                "FREQ=MONTHLY;BYMONTHDAY=" + std::to_string(fields_.monthDay));
        }
        if (!shows)
            result_.leftOut.push_back(LeftOut::NoDay);
        return std::move(result_);
    }

  private:
    // A rule's events. A weekday rule is a yearly repeat on the weekday among the seven days it
    // may fall on; when those days reach into the next or the previous month, the part in each
    // month is an event of its own, each falling in the years the other does not. An Easter rule,
    // which no repeat can say, is the list of its dates for kRuleYears years; so is a weekday rule
    // whose days span the end of February, which moves with the leap years.
    void Ruled(const almanac::dayrule::DayRule& rule) {
        using almanac::dayrule::RuleKind;
        if (span_.oneYear) {
            char kind = 'A';
            for (const icaltimetype& date : DatesOf(rule, span_.firstYear, span_.firstYear))
                Add(kind++, date, {});
            return;
        }
        if (rule.kind == RuleKind::Easter || SpansEndOfFebruary(rule)) {
            const int last = std::min(kLastYear, span_.firstYear + kRuleYears - 1);
            const std::vector<icaltimetype> dates = DatesOf(rule, span_.firstYear, last);
            if (dates.empty()) {
                result_.leftOut.push_back(LeftOut::YearTooLate);
                return;
            }
            // The first date is listed too: some readers leave DTSTART out of a list's days.
            Add('E', dates.front(), {}, dates);
            return;
        }
        // The seven days, month by month.
        const bool after = rule.kind == RuleKind::WeekdayOnOrAfter;
        std::vector<std::pair<int, std::vector<int>>> months;
        for (int i = 0; i < 7; ++i) {
            icaltimetype day = Date(2001, rule.month, rule.day);  // no leap day in reach
            icaltime_adjust(&day, after ? i : -i, 0, 0, 0);
            if (months.empty() || months.back().first != day.month)
                months.push_back({day.month, {}});
            months.back().second.push_back(day.day);
        }
        char kind = 'R';
        for (auto& part : months) {
            const int month = part.first;
            std::vector<int>& days = part.second;
            std::sort(days.begin(), days.end());
            std::string byMonthDay;
            for (const int day : days)
                byMonthDay += (byMonthDay.empty() ? "" : ",") + std::to_string(day);
            const std::string repeat = "FREQ=YEARLY;BYMONTH=" + std::to_string(month) +
                                       ";BYDAY=" + kWeekdays[rule.weekday] +
                                       ";BYMONTHDAY=" + byMonthDay;
            // The first of its days from the first year covered on.
            for (int year = span_.firstYear; year <= kLastYear; ++year) {
                const auto first = std::find_if(days.begin(), days.end(), [&](int day) {
                    return icaltime_day_of_week(Date(year, month, day)) - 1 == rule.weekday;
                });
                if (first != days.end()) {
                    Add(kind++, Date(year, month, *first), repeat);
                    break;
                }
            }
        }
    }

    // Whether a weekday rule's seven days hold 28.2. and 1.3., between which the leap day comes
    // and goes.
    static bool SpansEndOfFebruary(const almanac::dayrule::DayRule& rule) {
        const bool after = rule.kind == almanac::dayrule::RuleKind::WeekdayOnOrAfter;
        const long from = almanac::dayrule::DayNumber(2001, rule.month, rule.day);
        const long end = almanac::dayrule::DayNumber(2001, 2, 28);
        return after ? from <= end && from + 6 > end : from > end && from - 6 <= end;
    }

    // The days from firstYear to lastYear on which the rule falls.
    static std::vector<icaltimetype> DatesOf(const almanac::dayrule::DayRule& rule, int firstYear,
                                             int lastYear) {
        std::vector<icaltimetype> dates;
        for (int year = firstYear; year <= lastYear; ++year) {
            for (int month = 1; month <= 12; ++month) {
                for (int day = 1; day <= almanac::DaysInMonth(year, month); ++day) {
                    const icaltimetype date = Date(year, month, day);
                    const almanac::CalendarDate calendarDate{year, month, day,
                                                             icaltime_day_of_week(date) - 1};
                    if (almanac::dayrule::FallsOn(rule, calendarDate))
                        dates.push_back(date);
                }
            }
        }
        return dates;
    }

    void Dated() {
        const int month = fields_.month, day = fields_.day;
        if (span_.oneYear) {
            if (day <= almanac::DaysInMonth(span_.firstYear, month))
                Add('Y', Date(span_.firstYear, month, day), {});
            else
                result_.leftOut.push_back(LeftOut::NotInYear);
            return;
        }
        // From the entry's own year, else from the first year covered; 29.02. from the first
        // leap year on.
        int year = fields_.year > 0 ? fields_.year : span_.firstYear;
        while (day > almanac::DaysInMonth(year, month)) ++year;
        if (year > kLastYear) {
            result_.leftOut.push_back(LeftOut::YearTooLate);
            return;
        }
        Add('Y', Date(year, month, day), "FREQ=YEARLY");
    }

    void Add(char kind, const icaltimetype& start, const std::string& rule,
             std::span<const icaltimetype> moreDates = {}) {
        icalcomponent* event = icalcomponent_new_vevent();
        std::string uidSource = std::string(almanac::DayFileTable[entry_.file].fileName) + '\n';
        uidSource += entry_.line;
        uidSource += '\n' + std::to_string(entry_.copy) + kind;
        char id[32];
        std::snprintf(id, sizeof id, "%016llx",
                      static_cast<unsigned long long>(StableHash(uidSource)));
        std::string uid = id;
        if (span_.oneYear)
            uid += "-" + std::to_string(span_.firstYear);
        icalproperty* own = icalproperty_new_x(uid.c_str());
        icalproperty_set_x_name(own, kAlmikoMark);
        icalcomponent_add_property(event, icalproperty_new_uid((uid + "@almiko").c_str()));
        icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp_));
        icalcomponent_add_property(event, icalproperty_new_dtstart(start));
        icaltimetype end = start;
        icaltime_adjust(&end, 1, 0, 0, 0);
        icalcomponent_add_property(event, icalproperty_new_dtend(end));
        if (!rule.empty()) {
            std::string full = rule;
            if (span_.oneYear && kind != 'Y')
                full += ";UNTIL=" + std::to_string(span_.firstYear) + "1231";
            icalcomponent_add_property(
                event, icalproperty_new_rrule(icalrecurrencetype_from_string(full.c_str())));
        }
        std::string summary = charset::TerminalText(fields_.text);
        if (fields_.year > 0 && kind == 'Y')
            summary += " (" + std::to_string(fields_.year) + ")";
        if (summary.find_first_not_of(' ') == std::string::npos)
            summary = category_;
        for (const icaltimetype& date : moreDates) {
            icaldatetimeperiodtype rdate{};
            rdate.time = date;
            rdate.period = icalperiodtype_null_period();
            icalproperty* property = icalproperty_new_rdate(rdate);
            icalproperty_add_parameter(property, icalparameter_new_value(ICAL_VALUE_DATE));
            icalcomponent_add_property(event, property);
        }
        icalcomponent_add_property(event, icalproperty_new_summary(summary.c_str()));
        icalcomponent_add_property(event, icalproperty_new_categories(category_.c_str()));
        icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
        icalcomponent_add_property(event, own);
        result_.events.emplace_back(event);
    }

    const Entry& entry_;
    const Span& span_;
    const icaltimetype& stamp_;
    almanac::DayEntry fields_;
    std::string category_;
    EntryEvents result_;
};

}  // namespace

std::uint64_t StableHash(std::string_view bytes, std::uint64_t hash) {
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

EntryEvents BuildEvents(const Entry& entry, const Span& span, const icaltimetype& stamp) {
    return EventMaker(entry, span, stamp).Make();
}

Component NewCalendar() {
    Component calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(),
                               icalproperty_new_prodid("-//Almiko//almiko-cli//FI"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    icalproperty* name = icalproperty_new_x("Almiko");
    icalproperty_set_x_name(name, "X-WR-CALNAME");
    icalcomponent_add_property(calendar.get(), name);
    return calendar;
}

bool HasAlmikoMark(icalcomponent* event) {
    for (icalproperty* property = icalcomponent_get_first_property(event, ICAL_X_PROPERTY);
         property != nullptr; property = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
        const char* name = icalproperty_get_x_name(property);
        if (name != nullptr && std::string_view(name) == kAlmikoMark)
            return true;
    }
    return false;
}

int CopyCounter::Next(std::string_view line) {
    std::uint64_t hash = StableHash(line);
    hash += hash == 0 ? 1 : 0;
    if (Insert(hash))
        return 0;
    return ++copies_[hash];
}

bool CopyCounter::Insert(std::uint64_t hash) {
    if (2 * (used_ + 1) > slots_.size()) {
        std::vector<std::uint64_t> old(std::max<std::size_t>(64, 2 * slots_.size()), 0);
        old.swap(slots_);
        used_ = 0;
        for (const std::uint64_t kept : old)
            if (kept != 0)
                Insert(kept);
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        if (slots_[at] == hash)
            return false;
        if (slots_[at] == 0) {
            slots_[at] = hash;
            ++used_;
            return true;
        }
    }
}

}  // namespace calendar
