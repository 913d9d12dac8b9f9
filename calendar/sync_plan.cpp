/*
 * Works out what a sync has to do from three sides: the events the day files want, the server's
 * listing, and the state kept from the last run. PlanSync reads the listing, settles the UID of
 * each wanted event, and then sorts every difference into a write to the server, a pull into a day
 * file, or a named message. It carries nothing out itself. ReplaceLines applies pulls to the bytes
 * of one day file, and FormatSyncState and ParseSyncState turn the state into text and back.
 */
#include "calendar/sync_plan.h"

#include <libical/ical.h>

#include <algorithm>
#include <set>

#include "almanac/dayentry.h"
#include "almanac/dayfiles.h"
#include "almanac/dayline.h"
#include "charset/charset.h"

namespace calendar {
namespace {

// One of Almiko's events as the server holds it, whole in its object.
struct ServerEvent {
    std::string url;
    std::string etag;
    std::string summary;
    std::string category;
    icalcomponent* vevent = nullptr;  // owned by the plan's list of parsed objects
};

// Each ServerEvent's vevent points into one of objects, so the listing has to live until the last
// comparison is done.
struct Listing {
    std::vector<Component> objects;  // keeps every parsed object alive for the plan
    std::map<std::string, ServerEvent> own;
    std::vector<ServerEvent> extraCopies;  // a second copy of a UID is not wanted
    std::set<std::string> notOwnWhole;     // UIDs in an object that holds more than ours
};

std::string Text(const char* text) {
    return text != nullptr ? text : "";
}

std::string CategoryOf(icalcomponent* vevent) {
    icalproperty* property = icalcomponent_get_first_property(vevent, ICAL_CATEGORIES_PROPERTY);
    return property != nullptr ? Text(icalproperty_get_categories(property)) : "";
}

// Data that does not parse and objects without an event of Almiko's are passed over, so the plan
// never touches them.
Listing ReadListing(std::span<const RemoteResource> listed, std::vector<NamedEvent>& named) {
    Listing listing;
    for (const RemoteResource& resource : listed) {
        Component object(icalparser_parse_string(resource.data.c_str()));
        if (object == nullptr)
            continue;
        icalcomponent* whole = object.get();
        // The parser may hand back a bare VEVENT instead of a calendar around it. Then the
        // component is itself the only event, and the loop below ends after one turn.
        const bool single = icalcomponent_isa(whole) == ICAL_VEVENT_COMPONENT;
        icalcomponent* first =
            single ? whole : icalcomponent_get_first_component(whole, ICAL_VEVENT_COMPONENT);
        // Almiko's event anywhere in the object: only an object that holds nothing else is
        // Almiko's to write; one that holds an exception or anything of the user's is left alone.
        icalcomponent* ours = nullptr;
        for (icalcomponent* event = first; event != nullptr;
             event = single ? nullptr
                            : icalcomponent_get_next_component(whole, ICAL_VEVENT_COMPONENT)) {
            if (IsAlmikoEvent(event)) {
                ours = event;
                break;
            }
        }
        if (ours == nullptr)
            continue;
        const std::string uid = icalcomponent_get_uid(ours);
        // Counts components of every kind, so even a VTIMEZONE beside the event makes the object
        // not wholly Almiko's.
        const bool alone = single || icalcomponent_count_components(whole, ICAL_ANY_COMPONENT) == 1;
        if (!alone || icalcomponent_get_first_property(ours, ICAL_RECURRENCEID_PROPERTY)) {
            // The set takes a UID once, so the event is named once however many such objects hold
            // it.
            if (listing.notOwnWhole.insert(uid).second)
                named.push_back({NameReason::NotOwnWhole, Text(icalcomponent_get_summary(ours))});
            continue;
        }
        ServerEvent event{resource.url, resource.etag, Text(icalcomponent_get_summary(ours)),
                          CategoryOf(ours), ours};
        // The first object with a UID is the one compared; later ones go to extraCopies and are
        // planned for removal.
        if (!listing.own.emplace(uid, event).second)
            listing.extraCopies.push_back(event);
        listing.objects.push_back(std::move(object));
    }
    return listing;
}

// The ten characters after the first one: the date and the year, as in "24.12.1980". A line whose
// text alone was edited keeps this key. An empty line gives an empty key, since substr may start
// at the end but not beyond it.
std::string KeyOf(std::string_view line) {
    return std::string(line.substr(std::min<std::size_t>(1, line.size()), 10));
}

// The UID each wanted event goes under: its kept one when its line was there at the last run,
// or when it is the edit of a kept line that is gone (the same file, date key and place among
// the line's events; lines paired in file order).
std::map<std::string, std::string> ChooseUids(std::span<const EntryEvent> wanted,
                                              const SyncState& kept, const Listing& listing) {
    std::map<std::string, std::string> uids;
    std::map<std::string, const EntryEvent*> byEntry;
    for (const EntryEvent& event : wanted) byEntry.emplace(event.entryUid, &event);
    std::set<std::string> keptEntries;
    std::vector<std::pair<const std::string*, const KeptEvent*>> orphans;
    // A kept event whose entry is still wanted keeps its UID. The others are orphans: their line
    // was edited or deleted, and the pairing below decides which.
    for (const auto& [uid, event] : kept) {
        keptEntries.insert(event.entryUid);
        if (byEntry.count(event.entryUid) != 0)
            uids[event.entryUid] = uid;
        else
            orphans.emplace_back(&uid, &event);
    }
    std::sort(orphans.begin(), orphans.end(), [](const auto& a, const auto& b) {
        return std::tie(a.second->file, a.second->lineNumber) <
               std::tie(b.second->file, b.second->lineNumber);
    });
    std::set<std::string> taken;
    for (const auto& [uid, orphan] : orphans) {
        // An orphan can hand on its UID only while the server still holds the event and no present
        // entry uses that UID as its own.
        if (uids.count(*uid) != 0 || listing.own.count(*uid) == 0)
            continue;
        for (const EntryEvent& event : wanted) {
            if (event.file != orphan->file || KeyOf(event.line) != KeyOf(orphan->line) ||
                keptEntries.count(event.entryUid) != 0 || listing.own.count(event.entryUid) != 0 ||
                taken.count(event.entryUid) != 0)
                continue;
            if (event.position != orphan->position)
                continue;
            taken.insert(event.entryUid);
            uids[event.entryUid] = *uid;
            break;
        }
    }
    // emplace leaves the UIDs chosen above alone and gives the rest their own. Every wanted entry
    // then has a UID, which the at() in PlanSync needs.
    for (const EntryEvent& event : wanted) uids.emplace(event.entryUid, event.entryUid);
    return uids;
}

// The line that shows the server's version of the event, made from the entry's line: its text
// from the server's summary, and for a dated entry its date from the server's start. Empty when
// no line of that form shows what the server shows.
std::string PulledLine(const ServerEvent& server, const EntryEvent& wanted, int fromYear) {
    const almanac::DayEntry fields = almanac::ReadDayEntry(wanted.line);
    std::string line = wanted.line;
    // replace throws when its position lies beyond the end, so a short line is padded up to where
    // the text begins.
    if (line.size() < 13)
        line.resize(13, ' ');
    const icaltimetype start = icalcomponent_get_dtstart(server.vevent);
    const icaltimetype wantedStart = icalcomponent_get_dtstart(wanted.event.get());
    // Only a plain dated entry can take a new date. For a weekday or day-of-month entry the date
    // columns stay, and a moved start is left to the check at the end.
    const bool yearly = fields.dated && fields.weekday < 0 && fields.monthDay == 0;
    if (yearly && start.is_date &&
        (start.month != wantedStart.month || start.day != wantedStart.day ||
         (fields.year > 0 && start.year != wantedStart.year))) {
        line.replace(1, 6, almanac::dayline::DateKey(start.day, start.month));
        if (fields.year > 0)
            line.replace(7, 4, std::to_string(start.year));
    }
    std::string summary = server.summary;
    // For an entry with a year the summary carries it at the end: with a start in 1985, "Häät
    // (1985)" goes back into the line as "Häät". A different year in the brackets is not cut off.
    const std::string ownYear =
        " (" + std::to_string(yearly && fields.year > 0 ? start.year : 0) + ")";
    if (yearly && fields.year > 0 && summary.ends_with(ownYear))
        summary.resize(summary.size() - ownYear.size());
    // A text the entry does not have shows as the category: the line keeps its own.
    if (summary != CategoryOf(server.vevent) || !fields.text.empty())
        line.replace(13, std::string::npos, charset::Utf8To1252(summary));
    // The proof of the new line: it is built into events again and must give exactly one that
    // matches the server's. Whatever was lost on the way, in the conversion to Windows-1252 for
    // example, shows up here and stops the pull.
    const std::vector<EntryEvent> made = LineEvents(wanted.file, line, wanted.copy, fromYear);
    if (made.size() != 1 || !ShowsSame(server.vevent, made[0]))
        return {};
    return line;
}

// How many events the entry's line gives.
int EventsOfLine(std::span<const EntryEvent> wanted, const EntryEvent& event) {
    // A pull rewrites or removes a whole line, so PlanSync allows it only when this count is 1;
    // otherwise a change to one event would alter the others.
    return static_cast<int>(std::count_if(wanted.begin(), wanted.end(), [&](const EntryEvent& e) {
        return e.file == event.file && e.lineNumber == event.lineNumber;
    }));
}

KeptEvent Kept(const std::string& url, const std::string& etag, const EntryEvent& event) {
    return {url, etag, event.entryUid, event.file, event.line, event.lineNumber, event.position};
}

}  // namespace

// "ab12@almiko" becomes "ab12-almiko.ics". Only new events get such a name; later writes use the
// URL that the server lists.
std::string ResourceName(const std::string& uid) {
    std::string name;
    for (char c : uid) name += c == '@' ? '-' : c;
    return name + ".ics";
}

// The plan's writes point into inputs.wanted, so the wanted events must outlive the plan.
SyncPlan PlanSync(const SyncPlanInputs& inputs) {
    static const SyncState kNothingKept;
    const SyncState& kept = inputs.kept != nullptr ? *inputs.kept : kNothingKept;
    SyncPlan plan;
    const Listing listing = ReadListing(inputs.listed, plan.named);
    plan.uids = ChooseUids(inputs.wanted, kept, listing);

    // A chosen file that is not there while the server holds its events: its entries are not
    // known to be gone (a file renamed, a folder not mounted).
    for (const std::size_t file : inputs.missingFiles) {
        const std::string category = charset::TerminalText(almanac::DayFileTable[file].category);
        bool held = std::any_of(kept.begin(), kept.end(),
                                [&](const auto& entry) { return entry.second.file == file; });
        for (const auto& [uid, event] : listing.own) held = held || event.category == category;
        // The first such file is named, but the plan is still filled in, including the removal of
        // that file's events. stopFile therefore has to be looked at before anything is carried
        // out.
        if (held && plan.stopFile.empty())
            plan.stopFile = almanac::DayFileTable[file].fileName;
    }

    std::set<std::string> wantedUids;
    for (const EntryEvent& wanted : inputs.wanted) {
        const std::string& uid = plan.uids.at(wanted.entryUid);
        if (!wantedUids.insert(uid).second)
            continue;  // the same UID twice cannot happen but for a hash collision: one goes
        // The UID is already in wantedUids here, so the removal loop below also leaves it alone.
        if (listing.notOwnWhole.count(uid) != 0)
            continue;
        const auto there = listing.own.find(uid);
        const auto keptThere = kept.find(uid);
        const KeptEvent* last = keptThere != kept.end() ? &keptThere->second : nullptr;
        // The line number is not compared: a line that only moved within its file counts as the
        // same.
        const bool lineSame =
            last != nullptr && last->file == wanted.file && last->line == wanted.line;
        if (there == listing.own.end()) {
            // Not on the server and not in the state: a new entry. If the state knows it, it was
            // deleted on the server. The deletion is pulled when that is asked for, the line is
            // unchanged and it gives no other event; otherwise the event is added again and named.
            if (last == nullptr) {
                plan.writes.push_back({WriteKind::Add, uid,
                                       inputs.collectionUrl + ResourceName(uid), "", &wanted,
                                       wanted.summary});
            } else if (inputs.pullDeletes && lineSame && EventsOfLine(inputs.wanted, wanted) == 1) {
                plan.pulls.push_back({uid, wanted.file, wanted.lineNumber, wanted.line, "", true,
                                      wanted.summary, "", ""});
            } else {
                plan.named.push_back({NameReason::DeletedOnServer, wanted.summary});
                plan.writes.push_back({WriteKind::Add, uid,
                                       inputs.collectionUrl + ResourceName(uid), "", &wanted,
                                       wanted.summary});
            }
            continue;
        }
        const ServerEvent& server = there->second;
        // Without an etag from the last run there is no telling whether the server's copy changed
        // since.
        const bool known = last != nullptr && !last->etag.empty();
        const bool serverSame = known && server.etag == last->etag;
        // What the server made of what sync put there is what sync put there.
        if ((serverSame && lineSame) || ShowsSame(server.vevent, wanted)) {
            // Stored afresh even though nothing is written, because the etag, the URL or the line
            // number may have moved on.
            plan.unchanged[uid] = Kept(server.url, server.etag, wanted);
            continue;
        }
        const PlannedWrite update{WriteKind::Update, uid,     server.url,
                                  server.etag,       &wanted, wanted.summary};
        // With serverSame the line must have changed, as the case of both being the same has been
        // dealt with. With no known version there is no ground to prefer the server's copy, so the
        // day file's goes up.
        if (!known || serverSame) {
            plan.writes.push_back(update);
            continue;
        }
        // Changed on both sides: the day file wins, and the message tells the user that the
        // server's change is overwritten.
        if (!lineSame) {
            plan.named.push_back({NameReason::BothChanged, wanted.summary});
            plan.writes.push_back(update);
            continue;
        }
        // Only the server's copy changed, so the change goes into the day file. If no line can
        // express it, the day file's version is written back and the event is named.
        const std::string line = EventsOfLine(inputs.wanted, wanted) == 1
                                     ? PulledLine(server, wanted, inputs.fromYear)
                                     : std::string();
        if (line.empty()) {
            plan.named.push_back({NameReason::CannotPull, server.summary});
            plan.writes.push_back(update);
            continue;
        }
        plan.pulls.push_back({uid, wanted.file, wanted.lineNumber, wanted.line, line, false,
                              server.summary, server.url, server.etag});
    }
    for (const auto& [uid, event] : listing.own) {
        if (wantedUids.count(uid) != 0)
            continue;
        const auto keptThere = kept.find(uid);
        // The entry is gone and the server's copy has changed since the last run: it is still
        // removed, but the user is told.
        if (keptThere != kept.end() && !keptThere->second.etag.empty() &&
            keptThere->second.etag != event.etag)
            plan.named.push_back({NameReason::BothChanged, event.summary});
        plan.writes.push_back(
            {WriteKind::Remove, uid, event.url, event.etag, nullptr, event.summary});
    }
    // The UID still belongs to the copy in own, so these removals leave it empty and tell the
    // object by its URL and etag.
    for (const ServerEvent& copy : listing.extraCopies)
        plan.writes.push_back({WriteKind::Remove, "", copy.url, copy.etag, nullptr, copy.summary});
    return plan;
}

// Applies the pulls of one day file, all or none: on false, replaced may hold a partial text and
// must not be used. Lines are numbered from 1 at each LF, as FileEvents counts them.
bool ReplaceLines(std::string_view bytes, std::span<const PlannedPull* const> pulls,
                  std::string& replaced) {
    std::map<int, const PlannedPull*> byLine;
    for (const PlannedPull* pull : pulls) byLine[pull->lineNumber] = pull;
    replaced.clear();
    int number = 1;
    std::size_t at = 0;
    // The text ends at the first Ctrl-Z, as the reader reads it; what follows stays as it is.
    const std::size_t textEnd = std::min(bytes.find('\x1A'), bytes.size());
    // Ends as soon as the last pull is applied; the rest of the bytes is copied in one piece
    // below.
    while (at < textEnd && !byLine.empty()) {
        const std::size_t lineFeed = std::min(bytes.find('\n', at), textEnd);
        // The CRs before the LF are kept out of the content but copied after the new line, so a
        // file with CRLF line ends keeps them.
        std::size_t contentEnd = lineFeed;
        while (contentEnd > at && bytes[contentEnd - 1] == '\r') --contentEnd;
        const auto pull = byLine.find(number);
        if (pull == byLine.end()) {
            replaced.append(bytes.substr(at, std::min(lineFeed + 1, bytes.size()) - at));
        } else {
            std::string_view content = bytes.substr(at, contentEnd - at);
            std::string_view mark;
            if (number == 1 && content.starts_with("\xEF\xBB\xBF")) {
                mark = content.substr(0, 3);
                content.remove_prefix(3);
            }
            std::string read;
            for (const char c : content)
                if (c != '\r')
                    read += c;
            // Decided line by line. "ä" as C3 A4 is valid UTF-8 and is converted before the
            // comparison, while a lone E4 is not and is compared as Windows-1252. The new line is
            // written in the encoding the old one had.
            const bool utf8 =
                charset::IsValidUtf8(read) && std::any_of(read.begin(), read.end(), [](char c) {
                    return static_cast<unsigned char>(c) >= 0x80;
                });
            // The line is no longer the one the plan was made from, so writing here would
            // overwrite an edit.
            if ((utf8 ? charset::Utf8To1252(read) : read) != pull->second->oldLine)
                return false;
            if (!pull->second->removed) {
                replaced.append(mark);
                replaced +=
                    utf8 ? charset::Utf8From1252(pull->second->newLine) : pull->second->newLine;
                replaced.append(
                    bytes.substr(contentEnd, std::min(lineFeed + 1, bytes.size()) - contentEnd));
            }
            byLine.erase(pull);
        }
        at = lineFeed + 1;
        ++number;
    }
    // A pull for a line beyond the end of the text was never applied.
    if (!byLine.empty())
        return false;
    // After a last line without an LF, at lies one past the size, where substr would throw.
    if (at < bytes.size())
        replaced.append(bytes.substr(at));
    return true;
}

namespace {

// The state's fields are separated by tabs; a field's own tabs, line ends and percent signs are
// written as %09, %0A, %0D and %25.
std::string Escaped(std::string_view text) {
    // The percent sign is escaped too, so that a text that already holds "%09" goes out as "%2509"
    // and comes back unchanged.
    std::string out;
    for (const char c : text) {
        if (c == '\t')
            out += "%09";
        else if (c == '\n')
            out += "%0A";
        else if (c == '\r')
            out += "%0D";
        else if (c == '%')
            out += "%25";
        else
            out += c;
    }
    return out;
}

std::string Unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A percent sign with fewer than two characters after it is kept as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            const std::string_view code = text.substr(i + 1, 2);
            const char c = code == "09" ? '\t' : code == "0A" ? '\n' : code == "0D" ? '\r' : '%';
            out += c;
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// ParseSyncState accepts a text only with exactly this first line, so a change in the order or
// number of fields needs a new one.
constexpr std::string_view kStateHead = "almiko-sync 1\n";

}  // namespace

// Eight fields to a row, in the order ParseSyncState picks them by index. The day-file line goes
// in as its Windows-1252 bytes, so the whole need not be valid UTF-8.
std::string FormatSyncState(const SyncState& state) {
    std::string text(kStateHead);
    for (const auto& [uid, event] : state) {
        text += Escaped(uid) + '\t' + Escaped(event.url) + '\t' + Escaped(event.etag) + '\t' +
                Escaped(event.entryUid) + '\t' + std::to_string(event.file) + '\t' +
                std::to_string(event.lineNumber) + '\t' + std::to_string(event.position) + '\t' +
                Escaped(event.line) + '\n';
    }
    return text;
}

// A text with another head gives an empty state, which PlanSync treats like a first run. A damaged
// row is dropped by itself, and its event is then judged by ShowsSame alone.
SyncState ParseSyncState(std::string_view text) {
    SyncState state;
    if (!text.starts_with(kStateHead))
        return state;
    text.remove_prefix(kStateHead.size());
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view row = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        std::vector<std::string> fields;
        std::size_t from = 0;
        for (;;) {
            const std::size_t tab = row.find('\t', from);
            // Unescaped only after the row is split, so a tab inside a field is not taken for a
            // separator.
            fields.push_back(Unescaped(row.substr(from, tab - from)));
            if (tab == std::string_view::npos)
                break;
            from = tab + 1;
        }
        if (fields.size() != 8 || fields[0].empty())
            continue;
        KeptEvent event;
        event.url = fields[1];
        event.etag = fields[2];
        event.entryUid = fields[3];
        // stoul and stoi throw on a field that does not start with a number or is out of range.
        try {
            event.file = std::stoul(fields[4]);
            event.lineNumber = std::stoi(fields[5]);
            event.position = std::stoi(fields[6]);
        } catch (const std::exception&) {
            continue;
        }
        // The number is used as an index into DayFileTable, so one beyond its end must not get
        // into the state.
        if (event.file >= std::size(almanac::DayFileTable))
            continue;
        event.line = fields[7];
        state[fields[0]] = event;
    }
    return state;
}

}  // namespace calendar
