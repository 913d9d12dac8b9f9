/*
 * Turns day-file lines into iCalendar events, writes an event as text for the server, and judges
 * whether the server's copy still matches. ReadDayFileEvents goes file by file: ReadOneFile scans
 * through a FileEvents sink, which hands entry lines to AddEntryEvents, and a file's events join
 * the result only when a second stat finds the file unchanged. LineEvents builds the events of a
 * single line by the same path, so that a trial line can be compared on equal terms.
 * CalendarObject and ShowsSame keep one rule between them: the text of the mark plus the fixed UID
 * ending is the event's UID.
 */
#include "calendar/sync_events.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <optional>
#include <string>

#include "almanac/dayentry.h"
#include "almanac/dayfiles.h"
#include "almanac/dayfolder.h"
#include "almanac/dayscan.h"
#include "almanac/shipped_lines.h"
#include "files/read.h"
#include "files/test_seams.h"

namespace calendar {
namespace {

// CalendarObject cuts this ending off a UID to get the mark, ShowsSame puts it back to check the
// mark, and IsAlmikoEvent asks for it, so a change here also disowns events already on the server.
constexpr std::string_view kOwnUidEnd = "@almiko";

// A missing property and one without a value both come out empty; ShowsSame therefore counts the
// properties before it compares their texts.
std::string PropertyText(icalcomponent* component, icalproperty_kind kind) {
    icalproperty* property = icalcomponent_get_first_property(component, kind);
    const char* text = property != nullptr ? icalproperty_get_value_as_string(property) : nullptr;
    return text != nullptr ? text : "";
}

std::string WithoutEndBlanks(std::string text) {
    // In a text of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // text goes.
    text.erase(text.find_last_not_of(" \t") + 1);
    return text;
}

// Every value of a property the event may hold more than once (the dates of RDATE), in order.
std::string PropertyTexts(icalcomponent* component, icalproperty_kind kind) {
    std::string texts;
    for (icalproperty* property = icalcomponent_get_first_property(component, kind);
         property != nullptr; property = icalcomponent_get_next_property(component, kind)) {
        const char* text = icalproperty_get_value_as_string(property);
        texts += text != nullptr ? text : "";
        // The line end keeps neighbouring values apart, so that two lists are equal only when they
        // hold the same values in the same order.
        texts += '\n';
    }
    return texts;
}

// The value of the first mark on the event. No mark and an empty mark both give an empty text.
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

// The events one entry gives, each with its entry's place.
void AddEntryEvents(const calendar::Entry& entry, int lineNumber, const calendar::Span& span,
                    const icaltimetype& stamp, std::vector<EntryEvent>& events, int& leftOut) {
    calendar::EntryEvents made = calendar::BuildEvents(entry, span, stamp);
    // Added to, not set: FileEvents passes the same counter for every line of its file.
    leftOut += static_cast<int>(made.leftOut.size());
    const bool ownYear = almanac::ReadDayEntry(entry.line).year > 0;
    int position = 0;
    for (calendar::Component& event : made.events) {
        EntryEvent wanted;
        wanted.uid = icalcomponent_get_uid(event.get());
        wanted.entryUid = wanted.uid;
        const char* summary = icalcomponent_get_summary(event.get());
        wanted.summary = summary != nullptr ? summary : "";
        const icalproperty* rule =
            icalcomponent_get_first_property(event.get(), ICAL_RRULE_PROPERTY);
        // An event without an RRULE, such as one with a list of dates, stays false. So does a
        // yearly one whose line names its year: its start year is part of what the entry says.
        wanted.startMayBeEarlier =
            rule != nullptr &&
            (icalproperty_get_rrule(rule).freq != ICAL_YEARLY_RECURRENCE || !ownYear);
        // The UID, summary and rule are read before this move, because they are reached through
        // event, which gives up its component here.
        wanted.event = std::move(event);
        wanted.file = entry.file;
        wanted.line = std::string(entry.line);
        wanted.lineNumber = lineNumber;
        wanted.copy = entry.copy;
        // Counted from 0 within the line. ChooseUids pairs an edited line's events with the kept
        // ones by this number.
        wanted.position = position++;
        events.push_back(std::move(wanted));
    }
}

// Collects the events of one day file, line by line, as the export takes its lines.
class FileEvents final : public almanac::SelectedLineSink {
  public:
    FileEvents(std::size_t file, const calendar::Span& span, const icaltimetype& stamp,
               const almanac::ShippedLines& shipped, std::vector<EntryEvent>& events)
        : file_(file), span_(span), stamp_(stamp), shipped_(shipped), events_(events) {}

    bool SelectedLine(std::string_view line, int countedLength) override {
        // countedLength takes in the LF and line does not: "abc" with its LF counts 4, more than
        // the size 3, and ends the line. A count of 3 means that the next call brings more of the
        // same line.
        const bool continued = continued_;
        // A piece that did not end with its LF is followed by the rest of its line, which is no
        // entry of its own.
        continued_ = static_cast<std::size_t>(countedLength) <= line.size();
        // The number moves on only at an LF, so the pieces of a long line share one number. Blank
        // lines count too, which ReplaceLines relies on when it finds a line again by its number.
        const int number = lineNumber_;
        if (!continued_)
            ++lineNumber_;
        if (continued || line.find_first_not_of(" \t") == std::string_view::npos)
            return true;
        // Copies are counted over every line, so that a user's line keeps its UID whether the
        // almanac's lines are taken or not.
        const calendar::Entry entry{file_, line, copies_.Next(line)};
        if (shipped_.Holds(line))
            return true;
        AddEntryEvents(entry, number, span_, stamp_, events_, leftOut_);
        return true;
    }

    int LeftOut() const { return leftOut_; }

  private:
    std::size_t file_;
    const calendar::Span& span_;
    const icaltimetype& stamp_;
    const almanac::ShippedLines& shipped_;
    std::vector<EntryEvent>& events_;
    calendar::CopyCounter copies_;
    bool continued_ = false;
    int lineNumber_ = 1;
    int leftOut_ = 0;
};

// The current time in UTC. Callers take it once and give the same stamp to all the events they
// build.
icaltimetype NowStamp() {
    return icaltime_from_timet_with_zone(std::time(nullptr), 0, icaltimezone_get_utc_timezone());
}

// What identifies the file a path names and its version: a file rewritten or replaced while it
// was read differs in one of them.
struct Version {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    // The inode's change time also moves when a writer sets the modification time back after a
    // rewrite of the same size.
    timespec changed{};

    bool operator==(const Version& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

Version VersionOf(const struct stat& status) {
    return {status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

// A file that begins as UTF-16 does, or holds NUL bytes, is no text the reader can take: its
// lines would come out empty.
bool LooksLikeText(const std::string& path) {
    // Only the first 4096 bytes are looked at; a NUL byte further on does not turn the file away.
    constexpr std::size_t kLook = 4096;
    const std::optional<files::FileStart> start = files::ReadRegularFile(path, kLook);
    if (!start)
        return true;  // the read itself will tell
    const std::string_view bytes = start->bytes;
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return false;
    return bytes.find('\0') == std::string_view::npos;
}

// Missing means that nothing stands at the path, Unreadable that something does but its entries
// cannot be known. The caller reports the two apart, because absent entries may lead to removals
// on the server.
enum class FileOutcome { Read, Missing, Unreadable };

// How many times a file that changes while it is read is read again.
constexpr int kReadAttempts = 5;

// Reads one file into events, or says in why what stopped it. Each attempt takes the file's
// version, scans, and takes the version again; events and leftOut are touched only when the two
// agree.
FileOutcome ReadOneFile(const std::string& path, std::size_t file, const calendar::Span& span,
                        const icaltimetype& stamp, const almanac::ShippedLines& shipped,
                        std::vector<EntryEvent>& events, int& leftOut, std::string& why) {
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        struct stat before {};
        if (stat(path.c_str(), &before) != 0) {
            // Saved at once, since the lstat below may overwrite errno.
            const int error = errno;
            struct stat link {};
            // stat follows a link and lstat does not, so success here after a failed stat means
            // that the name exists but leads nowhere usable. Without this check a dangling link
            // would pass for a missing file.
            if (lstat(path.c_str(), &link) == 0) {
                why = "linkki ei johda tiedostoon";
                return FileOutcome::Unreadable;
            }
            if (error == ENOENT || error == ENOTDIR)
                return FileOutcome::Missing;
            why = "tiedostoa ei voitu tutkia";
            return FileOutcome::Unreadable;
        }
        if (!S_ISREG(before.st_mode)) {
            why = "se ei ole tavallinen tiedosto";
            return FileOutcome::Unreadable;
        }
        if (!LooksLikeText(path)) {
            why = "se ei ole päivätiedosto (UTF-16 tai muuta kuin tekstiä)";
            return FileOutcome::Unreadable;
        }
        // Fresh for each attempt, as is the sink with its line number and copy counts, so that
        // nothing of a disturbed read is counted twice.
        std::vector<EntryEvent> read;
        FileEvents sink(file, span, stamp, shipped, read);
        const std::string_view everyLine[] = {std::string_view()};
        if (almanac::ScanDayFile(path.c_str(), everyLine, sink) == almanac::ScanOutcome::Missing) {
            // The scan does not tell a file it may not open from one that is gone; a refused
            // access does, and trying again would not help.
            if (access(path.c_str(), R_OK) != 0 && (errno == EACCES || errno == EPERM)) {
                why = "lukuoikeus puuttuu";
                return FileOutcome::Unreadable;
            }
            continue;  // gone or replaced meanwhile: looked at again
        }
        files::testing::Reached("day file read");
        struct stat after {};
        if (stat(path.c_str(), &after) == 0 && VersionOf(after) == VersionOf(before)) {
            for (EntryEvent& event : read) events.push_back(std::move(event));
            leftOut = sink.LeftOut();
            return FileOutcome::Read;
        }
    }
    why = "tiedosto muuttui joka kerta kesken luvun";
    return FileOutcome::Unreadable;
}

}  // namespace

DayFileRead ReadDayFileEvents(const DayFileChoice& choice, std::ostream& err) {
    DayFileRead result;
    const calendar::Span span{choice.fromYear, false};
    const icaltimetype stamp = NowStamp();
    // An unreadable file does not end the loop. The first one is kept for the message, and found
    // is set for it too, because the file is there.
    for (const std::size_t file : choice.files) {
        const almanac::DayFile& table = almanac::DayFileTable[file];
        const almanac::ShippedLines shipped = almanac::ShippedLines::Read(choice.samples, table);
        const std::string path = almanac::DayFilePath(choice.folder, table);
        int leftOut = 0;
        std::string why;
        switch (ReadOneFile(path, file, span, stamp, shipped, result.events, leftOut, why)) {
            case FileOutcome::Read:
                result.found = true;
                break;
            case FileOutcome::Missing:
                result.missing.push_back(file);
                break;
            case FileOutcome::Unreadable:
                result.found = true;
                if (result.unreadable.empty()) {
                    result.unreadable = table.fileName;
                    result.why = why;
                }
                break;
        }
        if (leftOut > 0) {
            err << "almiko-cli sync: " << table.fileName << ": " << leftOut
                << " merkintää ei näy missään päivässä ja jäi pois (katso almiko-cli check)\n";
        }
    }
    return result;
}

std::vector<EntryEvent> LineEvents(std::size_t file, std::string_view line, int copy,
                                   int fromYear) {
    // The line number is 0, as the line need not stand in any file, and the count of events left
    // out is dropped: an empty result tells the caller that the line shows nothing.
    std::vector<EntryEvent> events;
    int leftOut = 0;
    const calendar::Span span{fromYear, false};
    const icaltimetype stamp = NowStamp();
    AddEntryEvents(calendar::Entry{file, line, copy}, 0, span, stamp, events, leftOut);
    return events;
}

std::string CalendarObject(const EntryEvent& event, const std::string& uid) {
    const calendar::Component object = calendar::NewCalendar();
    // The calendar object takes ownership of what is added to it, so it gets a clone and the
    // EntryEvent stays usable.
    icalcomponent* vevent = icalcomponent_new_clone(event.event.get());
    // A uid without the fixed ending is ignored and the event goes under its own, because no mark
    // could be derived from it. For "ab12@almiko" the mark becomes "ab12".
    if (!uid.empty() && uid != event.entryUid && uid.ends_with(kOwnUidEnd)) {
        icalcomponent_set_uid(vevent, uid.c_str());
        for (icalproperty* property = icalcomponent_get_first_property(vevent, ICAL_X_PROPERTY);
             property != nullptr;
             property = icalcomponent_get_next_property(vevent, ICAL_X_PROPERTY)) {
            const char* name = icalproperty_get_x_name(property);
            if (name != nullptr && std::string_view(name) == calendar::kAlmikoMark)
                icalproperty_set_x(property, uid.substr(0, uid.size() - kOwnUidEnd.size()).c_str());
        }
    }
    icalcomponent_add_component(object.get(), vevent);
    // The _r form returns a buffer that the caller owns, so the text is copied before the buffer
    // is freed.
    char* text = icalcomponent_as_ical_string_r(object.get());
    std::string copy = text;
    icalmemory_free_buffer(text);
    return copy;
}

// Both signs are required, so an event of the user's that has just one of them is not taken for
// sync's.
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
        // A property the server holds twice counts as a difference even when its first value
        // matches.
        if (icalcomponent_count_properties(server, kind) != 1 ||
            WithoutEndBlanks(PropertyText(server, kind)) !=
                WithoutEndBlanks(PropertyText(event, kind))) {
            return false;
        }
    }
    // The mark names the event's own UID (an edited entry keeps the UID of its first line).
    const char* uid = icalcomponent_get_uid(server);
    if (uid == nullptr || OwnMark(server) + std::string(kOwnUidEnd) != uid)
        return false;
    const icaltimetype start = icalcomponent_get_dtstart(server);
    const icaltimetype wantedStart = icalcomponent_get_dtstart(event);
    const icaltimetype end = icalcomponent_get_dtend(server);
    // DTEND is exclusive: an all-day event on 31.12. ends on 1.1. of the next year.
    // icaltime_adjust carries the day over month and year ends.
    icaltimetype dayAfter = start;
    icaltime_adjust(&dayAfter, 1, 0, 0, 0);
    if (!start.is_date || !end.is_date || icaltime_compare_date_only(end, dayAfter) != 0)
        return false;
    const int order = icaltime_compare_date_only(start, wantedStart);
    if (order == 0)
        return true;
    // A later start would leave out the days between the wanted start and its own, so only an
    // earlier one may pass.
    if (!wanted.startMayBeEarlier || order > 0)
        return false;
    // An earlier start of the same repeats: the same weekday, day of the month or date.
    const icalrecurrencetype rule =
        icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY)
            ? icalproperty_get_rrule(icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY))
            : icalrecurrencetype{};
    // A wanted start on Monday 5.1.2026 is met by Monday 6.1.2025, but not by Tuesday 7.1.2025.
    // Monthly rules compare the day of the month, and the remaining yearly ones day and month.
    if (rule.freq == ICAL_WEEKLY_RECURRENCE)
        return icaltime_day_of_week(start) == icaltime_day_of_week(wantedStart);
    if (rule.freq == ICAL_MONTHLY_RECURRENCE)
        return start.day == wantedStart.day;
    return start.month == wantedStart.month && start.day == wantedStart.day;
}

}  // namespace calendar
