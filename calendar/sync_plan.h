// What one sync does, worked out before anything is written: from the events the day files ask
// for, the server's listing and what sync kept of its last run, the writes to the server, the
// lines taken from the server into the day files, and the events to name to the user. A pure
// function of its inputs, so that every rule is tested without a server.
//
// The rules, per Almiko event (by UID):
// - new entry: PUT as a new resource; entry gone: DELETE over the listed version;
// - the server's copy is the version sync last wrote (its ETag), or shows what the entry shows:
//   nothing, whatever the server made of the text;
// - the server's copy changed since sync wrote it and the entry did not: the change is taken into
//   the day file (the entry's line replaced), when a line can show it; else the entry is put back
//   and the event named;
// - both changed: the day file wins, and the event is named;
// - deleted on the server: put back and named, or with pullDeletes its line removed;
// - an entry whose text was edited in the day file (the same date key, the same file) keeps its
//   event: put under the UID the old line had;
// - an object that holds an Almiko event and something else (an exception for one occurrence,
//   another component) is the user's: left alone and named.
#pragma once

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "calendar/caldav.h"
#include "calendar/sync_events.h"

namespace calendar {

// What sync last wrote or saw of one of its events.
struct KeptEvent {
    std::string url;
    std::string etag;      // of the version sync wrote or last saw; empty when not known
    std::string entryUid;  // the UID the line gives by itself
    std::size_t file = 0;
    std::string line;  // Windows-1252, no line end
    int lineNumber = 0;
    int position = 0;  // among the line's events
};

// Kept events by their UID on the server.
using SyncState = std::map<std::string, KeptEvent>;

// The state as text, and back; ParseSyncState skips lines it cannot read.
std::string FormatSyncState(const SyncState& state);
SyncState ParseSyncState(std::string_view text);

enum class WriteKind { Add, Update, Remove };

struct PlannedWrite {
    WriteKind kind;
    std::string uid;
    std::string url;
    std::string etag;                   // the version written over; empty for a new resource
    const EntryEvent* event = nullptr;  // what goes there; null for a removal
    std::string summary;                // UTF-8
};

// A line of a day file taken from the server: oldLine (at lineNumber) becomes newLine, or is
// removed when newLine is empty and removed is set.
struct PlannedPull {
    std::string uid;
    std::size_t file = 0;
    int lineNumber = 0;
    std::string oldLine;
    std::string newLine;
    bool removed = false;
    std::string summary;  // UTF-8, as the server shows it
    std::string url, etag;
};

enum class NameReason {
    BothChanged,      // changed in the day file and on the server: the day file's version went
    CannotPull,       // changed on the server in a way no line can show: put back
    DeletedOnServer,  // deleted on the server: put back
    NotOwnWhole,      // the object holds something of the user's besides: left alone
};

struct NamedEvent {
    NameReason reason;
    std::string summary;  // UTF-8
};

struct SyncPlanInputs {
    std::span<const EntryEvent> wanted;
    std::span<const RemoteResource> listed;
    const SyncState* kept = nullptr;
    std::string collectionUrl;  // ends with '/'
    int fromYear = 0;
    bool pullDeletes = false;
    std::span<const std::size_t> missingFiles;  // chosen files that are not there
};

struct SyncPlan {
    std::vector<PlannedPull> pulls;  // done first: only the day files change
    std::vector<PlannedWrite> writes;
    std::vector<NamedEvent> named;
    // A missing day file whose events are on the server: the run stops without a change.
    std::string stopFile;
    // The state after the plan, for the events no write or pull changes; the adapter adds what
    // each write and pull gives.
    SyncState unchanged;
    // The UID each wanted event goes under (an edited entry keeps its event's), by entryUid.
    std::map<std::string, std::string> uids;
};

SyncPlan PlanSync(const SyncPlanInputs& inputs);

// A day file's bytes with the pulled lines replaced or removed, each line in its own encoding
// (a UTF-8 line stays UTF-8) and with its own line end; every other byte as it was. False when a
// line is not at its place as the plan saw it (the file changed since it was read).
bool ReplaceLines(std::string_view bytes, std::span<const PlannedPull* const> pulls,
                  std::string& replaced);

// The resource name of a new event.
std::string ResourceName(const std::string& uid);

}  // namespace calendar
