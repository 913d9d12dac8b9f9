// import: birthdays from a contacts file, all-day events from a calendar file, as day-file lines.
// Each line goes to the end of its day file in that file's own encoding and line ends, all of a
// file's new lines in one write; a line the file already holds is not added again, and nothing
// already in the file is ever changed.
#include <fcntl.h>
#include <libical/ical.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "almanac/calendar.h"
#include "almanac/dayfiles.h"
#include "almanac/dayfolder.h"
#include "almanac/dayline.h"
#include "calendar/vcard.h"
#include "charset/ascii.h"
#include "charset/charset.h"
#include "cli/cli.h"
#include "cli/commands.h"
#include "files/atomic_write.h"
#include "files/descriptor.h"
#include "files/folders.h"
#include "files/read.h"
#include "options/options.h"
#include "system/failure_report.h"

namespace cli {
namespace {

constexpr std::string_view kProgram = "almiko-cli import: ";

// Contact and calendar files are text of a few megabytes at most; a larger one is refused.
constexpr std::size_t kMaxInputBytes = std::size_t{64} << 20;
// A day file is read whole to find its line ends and the lines it holds.
constexpr std::size_t kMaxDayFileBytes = std::size_t{256} << 20;

// One line to add, in UTF-8, and the day file it goes to.
struct NewLine {
    almanac::DayFileKind file;
    std::string line;
};

struct Found {
    std::vector<NewLine> lines;
    std::vector<std::string> skipped;  // one message line each, UTF-8
    int withoutBirthday = 0;
};

// The whole of a regular file, up to limit bytes, and its mode. False with errno's reason
// otherwise; exists says whether anything was there.
bool ReadWhole(const std::string& path, std::size_t limit, std::string& text, int& error,
               bool& exists, mode_t* mode = nullptr) {
    const files::Descriptor file = files::OpenRegularFile(path);
    if (!file) {
        error = errno;
        exists = error != ENOENT && error != ENOTDIR;
        return false;
    }
    exists = true;
    struct stat status {};
    if (fstat(file.get(), &status) != 0) {
        error = errno;
        return false;
    }
    if (mode != nullptr)
        *mode = status.st_mode;
    std::optional<files::FileStart> start = files::ReadStart(file.get(), limit);
    if (!start || start->cut) {
        error = start ? EFBIG : errno;
        return false;
    }
    text = std::move(start->bytes);
    return true;
}

// A text for one line of a day file: every control character a blank, blanks at the ends gone.
std::string OneLine(std::string_view text) {
    std::string line;
    for (char c : text) line += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

std::string DatedLine(int day, int month, int year, std::string_view text) {
    char year4[8];
    std::snprintf(year4, sizeof year4, "%04d", year);
    return " " + almanac::dayline::DateKey(day, month) + year4 +
           std::string(almanac::dayline::kSeparator) + std::string(text);
}

std::string KeyLine(const std::string& key, std::string_view text) {
    return " " + std::string(almanac::dayline::kNoDate) + key +
           std::string(almanac::dayline::kSeparator) + std::string(text);
}

std::string Quoted(std::string_view text) {
    return "\"" + options::ArgumentForMessage(text) + "\"";
}

void ReadContacts(std::string_view text, Found& found) {
    for (const calendar::Contact& contact : calendar::ReadVCards(text)) {
        const std::string name = OneLine(contact.name);
        if (!contact.hasBirthday) {
            ++found.withoutBirthday;
        } else if (name.empty()) {
            found.skipped.push_back("yhteystieto ilman nimeä (FN), syntymäpäivä " +
                                    Quoted(contact.birthday));
        } else if (!contact.dateRead) {
            found.skipped.push_back(Quoted(name) + ": syntymäpäivä " + Quoted(contact.birthday) +
                                    " ei ole päiväys");
        } else {
            found.lines.push_back(
                {almanac::DayFileKind::Birthdays,
                 DatedLine(contact.date.day, contact.date.month, contact.date.year, name)});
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

// The line an event gives, or empty with the reason why it cannot be one.
std::string EventLine(icalcomponent* vevent, bool& birthday, std::string& reason) {
    const char* summaryText = icalcomponent_get_summary(vevent);
    std::string summary = OneLine(summaryText != nullptr ? summaryText : "");
    const icaltimetype start = icalcomponent_get_dtstart(vevent);
    birthday = IsBirthday(vevent);
    if (summary.empty()) {
        reason = "tapahtumalla ei ole nimeä (SUMMARY)";
        return {};
    }
    if (icaltime_is_null_time(start) || !start.is_date) {
        reason = "kellonaika; päivätiedostoihin sopivat vain koko päivän tapahtumat";
        return {};
    }
    const icaltimetype end = icalcomponent_get_dtend(vevent);
    icaltimetype dayAfter = start;
    icaltime_adjust(&dayAfter, 1, 0, 0, 0);
    if (!icaltime_is_null_time(end) && icaltime_compare_date_only(end, dayAfter) > 0) {
        reason = "usean päivän tapahtuma";
        return {};
    }
    if (icalcomponent_get_first_property(vevent, ICAL_RDATE_PROPERTY) != nullptr ||
        icalcomponent_get_first_property(vevent, ICAL_EXDATE_PROPERTY) != nullptr ||
        icalcomponent_get_first_property(vevent, ICAL_RECURRENCEID_PROPERTY) != nullptr) {
        reason = "yksittäisiä päiviä lisätty tai poistettu toistosta";
        return {};
    }
    icalproperty* ruleProperty = icalcomponent_get_first_property(vevent, ICAL_RRULE_PROPERTY);
    if (ruleProperty == nullptr)
        return DatedLine(start.day, start.month, start.year, summary);
    if (icalcomponent_get_next_property(vevent, ICAL_RRULE_PROPERTY) != nullptr) {
        reason = "monta toistosääntöä";
        return {};
    }
    const icalrecurrencetype rule = icalproperty_get_rrule(ruleProperty);
    bool yearly = false;
    const std::string key = RepeatKey(rule, start, yearly);
    if (key.empty()) {
        char* text = icalrecurrencetype_as_string_r(const_cast<icalrecurrencetype*>(&rule));
        reason = std::string("toistoa ") + (text != nullptr ? text : "") +
                 " ei voi kirjoittaa päivätiedostoon";
        icalmemory_free_buffer(text);
        return {};
    }
    if (!yearly)
        return KeyLine(key, summary);
    // A yearly event keeps its first year where the year means something: a birthday's, or one
    // the title already names, as Almiko's own export writes "Nimi (1917)".
    const std::string yearNote = " (" + std::to_string(start.year) + ")";
    if (summary.size() > yearNote.size() && summary.ends_with(yearNote)) {
        summary.resize(summary.size() - yearNote.size());
        return DatedLine(start.day, start.month, start.year, summary);
    }
    return DatedLine(start.day, start.month, birthday ? start.year : 0, summary);
}

void ReadEvents(const std::string& text, Found& found) {
    icalcomponent* calendar = icalparser_parse_string(text.c_str());
    if (calendar == nullptr)
        return;
    for (icalcomponent* vevent = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
         vevent != nullptr;
         vevent = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        if (icalcomponent_get_status(vevent) == ICAL_STATUS_CANCELLED)
            continue;
        bool birthday = false;
        std::string reason;
        const std::string line = EventLine(vevent, birthday, reason);
        if (line.empty()) {
            const char* summary = icalcomponent_get_summary(vevent);
            found.skipped.push_back(Quoted(summary != nullptr ? summary : "") + ": " + reason);
            continue;
        }
        found.lines.push_back(
            {birthday ? almanac::DayFileKind::Birthdays : almanac::DayFileKind::Reminders, line});
    }
    icalcomponent_free(calendar);
}

// How a day file writes its lines: its encoding (UTF-8 when it already holds UTF-8 text, or holds
// nothing but ASCII; else Windows-1252) and its line end (its first one; LF when it has none).
struct DayFileShape {
    bool utf8 = true;
    std::string lineEnd = "\n";
    bool endsOpen = false;  // the last line has no line end yet
};

DayFileShape ShapeOf(std::string_view content) {
    DayFileShape shape;
    charset::Utf8Validator validator;
    validator.Feed(content);
    shape.utf8 = validator.Complete();
    const std::size_t lf = content.find('\n');
    if (lf != std::string_view::npos && lf > 0 && content[lf - 1] == '\r')
        shape.lineEnd = "\r\n";
    shape.endsOpen = !content.empty() && content.back() != '\n';
    return shape;
}

// The UTF-8 text in Windows-1252; false when it holds a character the code page lacks.
bool In1252(std::string_view utf8, std::string& text) {
    return charset::Utf8To1252Exactly(utf8, text);
}

std::set<std::string> LinesOf(std::string_view content) {
    std::set<std::string> lines;
    while (!content.empty()) {
        const std::size_t end = content.find('\n');
        std::string line(content.substr(0, end));
        std::erase(line, '\r');
        lines.insert(std::move(line));
        content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
    }
    return lines;
}

// Appends text to the end of the file in one write; makes the file when it was not there.
bool Append(const std::string& path, const std::string& text, bool exists, int& error) {
    const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | (exists ? 0 : O_CREAT | O_EXCL);
    files::Descriptor file(open(path.c_str(), flags, 0666));
    if (!file || !files::WriteAll(file.get(), text)) {
        error = errno;
        return false;
    }
    if (!file.Close()) {
        error = errno;
        return false;
    }
    return true;
}

}  // namespace

int Import(const Context& context, std::span<const std::string> operands) {
    const std::string& fileName = operands[0];
    const bool dryRun = context.line.Has("--dry-run");
    std::string input;
    int error = 0;
    bool exists = false;
    if (!ReadWhole(fileName, kMaxInputBytes, input, error, exists)) {
        // The files library tells a folder or a device by EINVAL, which says nothing to a user.
        context.err << kProgram << options::ArgumentForMessage(fileName) << ": "
                    << (error == EINVAL ? "ei ole tavallinen tiedosto"
                                        : platform::SystemErrorText(error))
                    << '\n';
        return kWriteFailed;
    }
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
    Found found;
    if (begins("BEGIN:VCARD")) {
        ReadContacts(start, found);
    } else if (begins("BEGIN:VCALENDAR")) {
        ReadEvents(input, found);
    } else {
        context.err << kProgram << options::ArgumentForMessage(fileName)
                    << ": ei vCard- eikä iCalendar-tiedosto\n";
        return kRefused;
    }
    for (const std::string& skipped : found.skipped)
        context.err << kProgram << "ohitettiin " << skipped << '\n';
    if (found.withoutBirthday > 0) {
        context.err << kProgram << found.withoutBirthday
                    << " yhteystiedolla ei ole syntymäpäivää\n";
    }

    // Every file's lines are made and checked before the first is written, so that a file that
    // cannot take them leaves the other as it was too.
    struct Addition {
        const almanac::DayFile* file;
        std::string path;
        std::string block;
        int added = 0;
        bool exists = false;
    };
    std::vector<Addition> additions;
    for (const almanac::DayFileKind kind :
         {almanac::DayFileKind::Birthdays, almanac::DayFileKind::Reminders}) {
        Addition addition{&almanac::DayFileOf(kind), {}, {}};
        const char* name = addition.file->fileName;
        addition.path = almanac::DayFilePath(context.folder, *addition.file);
        std::string content;
        mode_t mode = S_IWUSR;
        if (!ReadWhole(addition.path, kMaxDayFileBytes, content, error, addition.exists, &mode) &&
            addition.exists) {
            context.err << kProgram << name << ": " << platform::SystemErrorText(error)
                        << "; mitään ei lisätty\n";
            return kWriteFailed;
        }
        const DayFileShape shape = ShapeOf(content);
        std::set<std::string> present = LinesOf(content);
        for (const NewLine& line : found.lines) {
            if (line.file != kind)
                continue;
            std::string bytes = line.line;
            if (!shape.utf8 && !In1252(line.line, bytes)) {
                context.err << kProgram << "ohitettiin " << Quoted(line.line) << ": " << name
                            << " on Windows-1252-tiedosto, eikä siinä ole kaikkia rivin merkkejä\n";
                continue;
            }
            if (bytes.size() > almanac::dayline::kLineLimit) {
                context.err << kProgram << "ohitettiin " << Quoted(line.line.substr(0, 40))
                            << "…: rivi on yli " << almanac::dayline::kLineLimit << " merkkiä\n";
                continue;
            }
            if (!present.insert(bytes).second)
                continue;  // already there, or twice in this import
            addition.block += bytes + shape.lineEnd;
            ++addition.added;
            if (dryRun)
                context.out << name << ": " << options::ArgumentForMessage(line.line) << '\n';
        }
        if (addition.block.empty())
            continue;
        // A file made read-only is kept so, even for a user whom the system would let write.
        if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            context.err << kProgram << name << " on kirjoitussuojattu; mitään ei lisätty\n";
            return kWriteFailed;
        }
        // The first Ctrl-Z ends a day file: a line after it would never show.
        if (content.find('\x1A') != std::string::npos) {
            context.err << kProgram << name
                        << ": tiedostossa on Ctrl-Z, jonka jälkeisiä rivejä ei näytetä; mitään ei "
                           "lisätty\n";
            return kWriteFailed;
        }
        if (shape.endsOpen)
            addition.block.insert(0, shape.lineEnd);
        additions.push_back(std::move(addition));
    }
    if (dryRun)
        return kSuccess;
    // The user's own folder is made on the first start of the desktop program; an import may
    // come first.
    if (!additions.empty() && !context.folder.empty() &&
        !files::MakePrivateFolder(context.folder)) {
        context.err << kProgram << options::ArgumentForMessage(context.folder)
                    << ": kansiota ei voitu tehdä (" << platform::SystemErrorText(errno)
                    << "); mitään ei lisätty\n";
        return kWriteFailed;
    }
    for (const Addition& addition : additions) {
        if (!Append(addition.path, addition.block, addition.exists, error)) {
            context.err << kProgram << addition.file->fileName
                        << ": tiedostoon ei voitu kirjoittaa (" << platform::SystemErrorText(error)
                        << "); sen rivejä ei lisätty\n";
            return kWriteFailed;
        }
        context.out << addition.file->fileName << ": lisättiin " << addition.added
                    << (addition.added == 1 ? " rivi" : " riviä") << '\n';
    }
    return kSuccess;
}

}  // namespace cli
