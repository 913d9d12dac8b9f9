#include "calendar/import_parse.h"

#include <libical/ical.h>

#include <cstdio>
#include <string>

#include "almanac/calendar.h"
#include "almanac/dayline.h"
#include "calendar/vcard.h"
#include "charset/ascii.h"
#include "charset/charset.h"
#include "options/options.h"

namespace calendar {
namespace {

// libical reads a physical line in a time that grows with the square of its length; folded at
// this width, a file at the input cap is read in seconds.
constexpr std::size_t kFoldWidth = 4096;

// A text for one line of a day file: every control character a blank, blanks at the ends gone.
std::string OneLine(std::string_view text) {
    std::string line;
    for (char c : text) line += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

std::string Year4(int year) {
    char year4[8];
    std::snprintf(year4, sizeof year4, "%04d", year);
    return year4;
}

ImportEntry Dated(almanac::DayFileKind file, int day, int month, int year, std::string text) {
    return {file, almanac::dayline::DateKey(day, month), Year4(year), std::move(text)};
}

std::string Quoted(std::string_view text) {
    return "\"" + options::ArgumentForMessage(text) + "\"";
}

void ReadContacts(std::string_view text, ImportFound& found) {
    for (const Contact& contact : ReadVCards(text)) {
        const std::string name = OneLine(contact.name);
        if (!contact.hasBirthday) {
            ++found.withoutBirthday;
        } else if (name.empty()) {
            found.skipped.push_back("yhteystieto ilman nimeä (FN, N), syntymäpäivä " +
                                    Quoted(contact.birthday));
        } else if (!contact.dateRead) {
            found.skipped.push_back(Quoted(name) + ": syntymäpäivä " + Quoted(contact.birthday) +
                                    " ei ole päiväys");
        } else {
            found.entries.push_back(Dated(almanac::DayFileKind::Birthdays, contact.date.day,
                                          contact.date.month, contact.date.year, name));
        }
    }
}

bool IsBirthday(icalcomponent* vevent) {
    for (icalproperty* property =
             icalcomponent_get_first_property(vevent, ICAL_CATEGORIES_PROPERTY);
         property != nullptr;
         property = icalcomponent_get_next_property(vevent, ICAL_CATEGORIES_PROPERTY)) {
        std::string categories = icalproperty_get_categories(property);
        categories = charset::AsciiLowerCopy(categories);
        if (categories.find("birthday") != std::string::npos ||
            categories.find("syntymäpäiv") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// What libical could not read in the event: it drops such a property and leaves an X-LIC-ERROR
// in its place, which would turn a repeat it rejects into a one-off without a word. Empty when
// it read everything.
std::string UnreadProperty(icalcomponent* vevent) {
    icalproperty* error = icalcomponent_get_first_property(vevent, ICAL_XLICERROR_PROPERTY);
    if (error == nullptr)
        return {};
    // libical's text names the property ("… in RRULE property. Removing entire property: …").
    const std::string text =
        icalproperty_get_xlicerror(error) ? icalproperty_get_xlicerror(error) : "";
    const std::size_t in = text.find(" in ");
    const std::size_t property = text.find(" property", in == std::string::npos ? 0 : in);
    std::string name = in != std::string::npos && property != std::string::npos
                           ? text.substr(in + 4, property - in - 4)
                           : std::string();
    const std::string_view marker = "entire property: ";
    const std::size_t value = text.find(marker);
    std::string reason = name.empty() ? "rivi" : name + "-rivi";
    if (value != std::string::npos)
        reason += " " + Quoted(text.substr(value + marker.size()));
    return reason + " ei ole kelvollinen";
}

bool Unset(const short* list) {
    return list[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

bool AtMostOne(const short* list, int wanted) {
    return Unset(list) || (list[0] == wanted && list[1] == ICAL_RECURRENCE_ARRAY_MAX);
}

// The day-file key of a repeat the day files can hold: every year on the start's date, every
// week on one weekday, every month on one day, for ever. Empty for any other rule.
std::string RepeatKey(const icalrecurrencetype& rule, const icaltimetype& start, bool& yearly) {
    yearly = false;
    if (rule.interval > 1 || rule.count != 0 || !icaltime_is_null_time(rule.until) ||
        !Unset(rule.by_second) || !Unset(rule.by_minute) || !Unset(rule.by_hour) ||
        !Unset(rule.by_year_day) || !Unset(rule.by_week_no) || !Unset(rule.by_set_pos)) {
        return {};
    }
    switch (rule.freq) {
        case ICAL_YEARLY_RECURRENCE:
            if (!Unset(rule.by_day) || !AtMostOne(rule.by_month, start.month) ||
                !AtMostOne(rule.by_month_day, start.day)) {
                return {};
            }
            yearly = true;
            return std::string(almanac::dayline::kNoYear);
        case ICAL_WEEKLY_RECURRENCE: {
            if (!Unset(rule.by_month) || !Unset(rule.by_month_day))
                return {};
            int weekday = icaltime_day_of_week(start) - 1;  // libical counts Sunday as 1
            if (!Unset(rule.by_day)) {
                if (rule.by_day[1] != ICAL_RECURRENCE_ARRAY_MAX ||
                    icalrecurrencetype_day_position(rule.by_day[0]) != 0) {
                    return {};
                }
                weekday = static_cast<int>(icalrecurrencetype_day_day_of_week(rule.by_day[0])) - 1;
            }
            return almanac::dayline::WeeklyKey(weekday);
        }
        case ICAL_MONTHLY_RECURRENCE: {
            if (!Unset(rule.by_month) || !Unset(rule.by_day))
                return {};
            int day = start.day;
            if (!Unset(rule.by_month_day)) {
                if (rule.by_month_day[1] != ICAL_RECURRENCE_ARRAY_MAX || rule.by_month_day[0] < 1)
                    return {};
                day = rule.by_month_day[0];
            }
            return almanac::dayline::MonthlyKey(day);
        }
        default:
            return {};
    }
}

// The entry an event gives, or none with the reason why it cannot be one.
std::optional<ImportEntry> EventEntry(icalcomponent* vevent, std::string& reason) {
    const char* summaryText = icalcomponent_get_summary(vevent);
    std::string summary = OneLine(summaryText != nullptr ? summaryText : "");
    const icaltimetype start = icalcomponent_get_dtstart(vevent);
    const almanac::DayFileKind file =
        IsBirthday(vevent) ? almanac::DayFileKind::Birthdays : almanac::DayFileKind::Reminders;
    reason = UnreadProperty(vevent);
    if (!reason.empty())
        return std::nullopt;
    if (summary.empty()) {
        reason = "tapahtumalla ei ole nimeä (SUMMARY)";
        return std::nullopt;
    }
    if (icaltime_is_null_time(start) || !start.is_date) {
        reason = "kellonaika; päivätiedostoihin sopivat vain koko päivän tapahtumat";
        return std::nullopt;
    }
    // libical takes the digits as they stand: 20270230 would be a 30th of February.
    if (start.year < 1 || start.year > 9999 ||
        start.day > almanac::DaysInMonth(start.year, start.month) || start.day < 1) {
        reason = "alkupäivää " + almanac::dayline::DateKey(start.day, start.month) +
                 Year4(start.year) + " ei ole kalenterissa";
        return std::nullopt;
    }
    const icaltimetype end = icalcomponent_get_dtend(vevent);
    icaltimetype dayAfter = start;
    icaltime_adjust(&dayAfter, 1, 0, 0, 0);
    if (!icaltime_is_null_time(end) && icaltime_compare_date_only(end, dayAfter) > 0) {
        reason = "usean päivän tapahtuma";
        return std::nullopt;
    }
    if (icalcomponent_get_first_property(vevent, ICAL_RDATE_PROPERTY) != nullptr ||
        icalcomponent_get_first_property(vevent, ICAL_EXDATE_PROPERTY) != nullptr ||
        icalcomponent_get_first_property(vevent, ICAL_RECURRENCEID_PROPERTY) != nullptr) {
        reason = "yksittäisiä päiviä lisätty tai poistettu toistosta";
        return std::nullopt;
    }
    icalproperty* ruleProperty = icalcomponent_get_first_property(vevent, ICAL_RRULE_PROPERTY);
    // A day-file line repeats: it shows every year on its date.
    if (ruleProperty == nullptr) {
        reason = "kertaluonteinen tapahtuma; päivätiedoston rivi toistuu joka vuosi";
        return std::nullopt;
    }
    if (icalcomponent_get_next_property(vevent, ICAL_RRULE_PROPERTY) != nullptr) {
        reason = "monta toistosääntöä";
        return std::nullopt;
    }
    const icalrecurrencetype rule = icalproperty_get_rrule(ruleProperty);
    bool yearly = false;
    const std::string key = RepeatKey(rule, start, yearly);
    if (key.empty()) {
        char* text = icalrecurrencetype_as_string_r(const_cast<icalrecurrencetype*>(&rule));
        reason = std::string("toistoa ") + (text != nullptr ? text : "") +
                 " ei voi kirjoittaa päivätiedostoon";
        icalmemory_free_buffer(text);
        return std::nullopt;
    }
    if (!yearly)
        return ImportEntry{file, std::string(almanac::dayline::kNoDate), key, summary};
    // A yearly event keeps its first year, as a birthday does; a title that names the year too,
    // as Almiko's own export writes "Nimi (1917)", does not say it twice.
    const std::string yearNote = " (" + std::to_string(start.year) + ")";
    if (summary.size() > yearNote.size() && summary.ends_with(yearNote))
        summary.resize(summary.size() - yearNote.size());
    return Dated(file, start.day, start.month, start.year, summary);
}

void ReadEvents(std::string text, ImportFound& found) {
    std::string folded = FoldedLongLines(text, kFoldWidth);
    text = std::string();  // a file near the cap is held in memory a few times over as it is
    icalcomponent* calendar = icalparser_parse_string(folded.c_str());
    if (calendar == nullptr)
        return;
    for (icalcomponent* vevent = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
         vevent != nullptr;
         vevent = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        if (icalcomponent_get_status(vevent) == ICAL_STATUS_CANCELLED)
            continue;
        std::string reason;
        std::optional<ImportEntry> entry = EventEntry(vevent, reason);
        if (!entry) {
            const char* summary = icalcomponent_get_summary(vevent);
            found.skipped.push_back(Quoted(summary != nullptr ? summary : "") + ": " + reason);
            continue;
        }
        found.entries.push_back(std::move(*entry));
    }
    icalcomponent_free(calendar);
}

}  // namespace

std::string FoldedLongLines(std::string_view text, std::size_t width) {
    std::string folded;
    folded.reserve(text.size() + text.size() / width * 3);
    std::size_t column = 0;
    for (char c : text) {
        if (c == '\n') {
            column = 0;
        } else if (++column > width) {
            folded += "\r\n ";
            column = 1;
        }
        folded += c;
    }
    return folded;
}

std::string DayLineOf(const ImportEntry& entry) {
    return " " + entry.date + entry.year + std::string(almanac::dayline::kSeparator) + entry.text;
}

std::optional<ImportFound> ReadImportFile(std::string input) {
    // The formats are UTF-8; an old export in the Windows code page is read as that.
    if (!charset::IsValidUtf8(input))
        input = charset::Utf8From1252(input);
    std::string_view start = input;
    if (start.starts_with("\xEF\xBB\xBF"))
        start.remove_prefix(3);
    start.remove_prefix(std::min(start.size(), start.find_first_not_of(" \t\r\n")));
    const auto begins = [&](std::string_view word) {
        if (start.size() < word.size())
            return false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (charset::Upper1252(start[i]) != word[i])
                return false;
        }
        return true;
    };
    ImportFound found;
    if (begins("BEGIN:VCARD"))
        ReadContacts(start, found);
    else if (begins("BEGIN:VCALENDAR"))
        ReadEvents(std::move(input), found);
    else
        return std::nullopt;
    return found;
}

}  // namespace calendar
