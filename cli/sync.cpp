// sync: the day files as a calendar on the user's CalDAV server, both ways for Almiko's own events.
// The server's events are listed first and the plan worked out (calendar/sync_plan.h); then the
// lines the server's edits change are written into the day files, and Almiko's events put where
// an entry is new or shows otherwise now, and deleted where their entry is gone. Every write is
// conditional on the version listed, so that nothing the user changed meanwhile is overwritten,
// and events that are not Almiko's are never written at all. What sync wrote is kept in the
// user's state folder, so that the next run tells an edit made elsewhere from its own. A run that
// fails part way leaves a calendar the next run completes.
#include <memory>
#include <string>
#include <vector>

#include "almanac/dayfiles.h"
#include "almanac/dayfolder.h"
#include "calendar/caldav.h"
#include "calendar/calendar_event.h"
#include "calendar/sync_events.h"
#include "calendar/sync_plan.h"
#include "calendar/sync_settings.h"
#include "cli/cli.h"
#include "cli/commands.h"
#include "files/atomic_write.h"
#include "files/folders.h"
#include "files/read.h"
#include "options/options.h"
#include "system/data_folders.h"

namespace cli {
namespace {

constexpr std::string_view kProgram = "almiko-cli sync: ";

// A day file or the kept state larger than this is not read whole.
constexpr std::size_t kFileLimit = 256u << 20;

std::string Described(const calendar::CalDavResult& result, const std::string& url) {
    const std::string where = options::ArgumentForMessage(url);
    const std::string detail =
        result.detail.empty() ? "" : ": " + options::ArgumentForMessage(result.detail);
    switch (result.outcome) {
        case calendar::CalDavOutcome::NoSuchHost:
            return "palvelimen nimeä ei löytynyt (" + where + ")";
        case calendar::CalDavOutcome::NoConnection:
            return "palvelimeen ei saatu yhteyttä tai yhteys katkesi (" + where + ")";
        case calendar::CalDavOutcome::NoTls:
            return "salattua yhteyttä ei saatu (" + where + ")" + detail;
        case calendar::CalDavOutcome::CertificateRejected:
            return "palvelimen varmenteeseen ei voi luottaa (" + where +
                   "; oman varmentajan varmenteet: [Kalenteri] Varmenteet)" + detail;
        case calendar::CalDavOutcome::TimedOut:
            return "palvelin ei vastannut ajoissa (" + where + ")";
        case calendar::CalDavOutcome::RunTooLong:
            return "aika loppui: kaikkien pyyntöjen aika on " +
                   std::to_string(calendar::kRunTimeoutFactor) + " kertaa Aikaraja (" + where + ")";
        case calendar::CalDavOutcome::Redirected:
            return "palvelin ohjasi pyynnön muualle" +
                   (result.status != 0 ? " (HTTP " + std::to_string(result.status) + ", "
                                       : std::string(" (")) +
                   where + ")";
        case calendar::CalDavOutcome::Unauthorized:
            return "palvelin ei hyväksynyt käyttäjätunnusta tai salasanaa (401)";
        case calendar::CalDavOutcome::Forbidden:
            return "palvelin ei sallinut sitä (403, " + where + ")";
        case calendar::CalDavOutcome::NotFound:
            return "kalenteria ei löydy (404, " + where + ")";
        case calendar::CalDavOutcome::Changed:
            return "tapahtuma oli muuttunut palvelimella välillä (412, " + where + ")";
        case calendar::CalDavOutcome::BadAnswer:
        case calendar::CalDavOutcome::Done:
            break;
    }
    std::string text = "palvelimen vastaus ei kelpaa (";
    if (result.status != 0)
        text += "HTTP " + std::to_string(result.status) + ", ";
    return text + where + ")" + detail;
}

// The calendars found from the URL, a line each (name and URL) under a heading, or the line
// that says why none were. False when they could not be looked for.
bool CalendarList(calendar::CalDavClient& client, const std::string& url, std::string& text) {
    std::vector<calendar::DavCollection> calendars;
    const calendar::CalDavResult found = client.DiscoverCalendars(calendars);
    if (found.outcome != calendar::CalDavOutcome::Done) {
        text = "kalentereita ei voitu etsiä: " + Described(found, url) + "\n";
        return false;
    }
    text.clear();
    for (const calendar::DavCollection& calendar : calendars) {
        if (calendar.takesEvents) {
            text +=
                "  " +
                options::ArgumentForMessage(calendar.name.empty() ? "(nimetön)" : calendar.name) +
                "  " + options::ArgumentForMessage(calendar.url) + "\n";
        }
    }
    text = text.empty() ? "Palvelimelta ei löytynyt kalenteria, johon voi tallentaa tapahtumia.\n"
                        : "Palvelimen kalenterit (Osoite-asetukseksi):\n" + text;
    return true;
}

// Writes nothing where the URL is not a calendar that takes events: what sync would put there
// is seen by other programs as a collection of its own, and cannot be taken back. The exit
// status when it is not, else kSuccess.
int CheckEventCalendar(const Context& context, calendar::CalDavClient& client,
                       const std::string& url) {
    calendar::DavCollection collection;
    const calendar::CalDavResult checked = client.PropfindCollection(collection);
    if (checked.outcome != calendar::CalDavOutcome::Done) {
        context.err << kProgram << "kalenterin luku epäonnistui: " << Described(checked, url)
                    << "; mitään ei muutettu\n";
        return kFailed;
    }
    if (collection.takesEvents)
        return kSuccess;
    const char* what = collection.calendar     ? "kalenteri, joka ei ota tapahtumia (VEVENT)"
                       : collection.collection ? "kokoelma (esimerkiksi kotikansio), ei kalenteri"
                                               : "tiedosto, ei kalenteri";
    context.err << kProgram << "[Kalenteri] Osoite " << options::ArgumentForMessage(url) << " on "
                << what << "; mitään ei muutettu\n";
    std::string calendars;
    if (!CalendarList(client, url, calendars))
        context.err << kProgram;
    context.err << calendars;
    return kRefused;
}

const char* Doing(calendar::WriteKind kind) {
    switch (kind) {
        case calendar::WriteKind::Add:
            return "tapahtuman lisäys";
        case calendar::WriteKind::Update:
            return "tapahtuman muutos";
        case calendar::WriteKind::Remove:
            break;
    }
    return "tapahtuman poisto";
}

const char* Why(calendar::NameReason reason) {
    switch (reason) {
        case calendar::NameReason::BothChanged:
            return "muutettu sekä päivätiedostossa että palvelimella; päivätiedoston versio jäi: ";
        case calendar::NameReason::CannotPull:
            return "palvelimella tehtyä muutosta ei voi kirjoittaa päivätiedoston riville; "
                   "päivätiedoston versio palautettiin: ";
        case calendar::NameReason::DeletedOnServer:
            return "poistettu palvelimelta; palautettiin (--pull-deletes poistaisi rivin): ";
        case calendar::NameReason::NotOwnWhole:
            break;
    }
    return "jätettiin koskematta, koska samassa kohteessa on muutakin: ";
}

// What sync kept of its last run for this calendar: a file per calendar URL.
std::string StatePath(const std::string& url) {
    const std::string state = files::XdgFolder(files::XdgKind::State);
    if (state.empty())
        return {};
    char name[40];
    std::snprintf(name, sizeof name, "sync-%016llx",
                  static_cast<unsigned long long>(calendar::StableHash(url)));
    return state + "/almiko/" + name;
}

calendar::SyncState ReadState(const std::string& path) {
    const std::optional<files::FileStart> text =
        path.empty() ? std::nullopt : files::ReadRegularFile(path, kFileLimit);
    return text && !text->cut ? calendar::ParseSyncState(text->bytes) : calendar::SyncState();
}

bool WriteState(const std::string& path, const calendar::SyncState& state) {
    return !path.empty() && files::MakePrivateFolder(files::FolderOf(path)) &&
           files::WriteFileAtomically(path, calendar::FormatSyncState(state));
}

// Writes the pulled lines into their day files; false, with the file named, when one cannot be
// read or written, or changed since it was read.
bool WritePulls(const Context& context, const std::vector<calendar::PlannedPull>& pulls,
                std::string& failed) {
    std::map<std::size_t, std::vector<const calendar::PlannedPull*>> byFile;
    for (const calendar::PlannedPull& pull : pulls) byFile[pull.file].push_back(&pull);
    for (const auto& [file, ofFile] : byFile) {
        const std::string path = almanac::DayFilePath(context.folder, almanac::DayFileTable[file]);
        failed = almanac::DayFileTable[file].fileName;
        // A day file that is a link is written where it leads, so that the link stays.
        char* real = realpath(path.c_str(), nullptr);
        const std::string target = real != nullptr ? real : path;
        std::free(real);
        const std::optional<files::FileStart> bytes = files::ReadRegularFile(target, kFileLimit);
        std::string replaced;
        if (!bytes || bytes->cut || !calendar::ReplaceLines(bytes->bytes, ofFile, replaced) ||
            !files::WriteFileAtomically(target, replaced))
            return false;
    }
    failed.clear();
    return true;
}

std::string FileOf(std::size_t file) {
    return almanac::DayFileTable[file].fileName;
}

// The client of the settings' calendar, with the password the password command gives (which is
// kept nowhere else); none when the command fails, which is then said.
std::unique_ptr<calendar::CalDavClient> ConnectedClient(
    const Context& context, const calendar::CalendarSettings& settings) {
    std::string password, problem;
    if (!calendar::RunPasswordCommand(settings.passwordCommand, password, problem)) {
        context.err << kProgram << problem << '\n';
        return nullptr;
    }
    auto client = std::make_unique<calendar::CalDavClient>(settings.url, settings.user, password,
                                                           settings.timeoutSeconds);
    std::fill(password.begin(), password.end(), '\0');
    if (!settings.certificates.empty())
        client->TrustOnly(settings.certificates);
    return client;
}

// sync --calendars: the calendars the URL's server has for the user.
int ListCalendars(const Context& context, const calendar::CalendarSettings& settings) {
    const std::unique_ptr<calendar::CalDavClient> connected = ConnectedClient(context, settings);
    if (connected == nullptr)
        return kFailed;
    calendar::CalDavClient& client = *connected;
    std::string calendars;
    if (!CalendarList(client, settings.url, calendars)) {
        context.err << kProgram << calendars;
        return kFailed;
    }
    context.out << calendars;
    return kSuccess;
}

}  // namespace

int Sync(const Context& context, std::span<const std::string>) {
    const bool dryRun = context.line.Has("--dry-run");
    calendar::CalendarSettings settings;
    std::string problem;
    if (!calendar::ReadCalendarSettings(settings, problem)) {
        context.err << kProgram << problem << '\n';
        return kRefused;
    }
    if (context.line.Has("--calendars"))
        return ListCalendars(context, settings);
    calendar::DayFileChoice choice{
        context.folder, settings.files, context.clock.Today().year,
        context.line.Has("--with-almanac") ? std::string() : platform::SampleFolder()};
    const calendar::DayFileRead read = calendar::ReadDayFileEvents(choice, context.err);
    // A file that could not be read would have its events deleted as if its entries were gone.
    if (!read.unreadable.empty()) {
        context.err << kProgram << read.unreadable << ": päivätiedostoa ei voitu lukea ("
                    << read.why << "); kalenteria ei muutettu\n";
        return kFailed;
    }
    // Without a single day file (the wrong folder, a new machine) a sync would empty the
    // calendar of every entry the day files elsewhere still hold.
    if (!read.found) {
        std::string names;
        for (const std::size_t file : settings.files)
            names += (names.empty() ? "" : ", ") + FileOf(file);
        context.err << kProgram << names << ": ei yhtään päivätiedostoa kansiossa "
                    << options::ArgumentForMessage(context.folder.empty() ? "." : context.folder)
                    << "; kalenteria ei muutettu\n";
        return kRefused;
    }

    const std::unique_ptr<calendar::CalDavClient> connected = ConnectedClient(context, settings);
    if (connected == nullptr)
        return kFailed;
    calendar::CalDavClient& client = *connected;
    if (const int status = CheckEventCalendar(context, client, settings.url); status != kSuccess)
        return status;

    std::vector<calendar::RemoteResource> resources;
    const calendar::CalDavResult listed = client.ListEvents(resources);
    if (listed.outcome != calendar::CalDavOutcome::Done) {
        context.err << kProgram
                    << "kalenterin luku epäonnistui: " << Described(listed, settings.url)
                    << "; mitään ei muutettu\n";
        return kFailed;
    }

    const std::string statePath = StatePath(client.MemberUrl(""));
    const calendar::SyncState kept = ReadState(statePath);
    const calendar::SyncPlan plan =
        calendar::PlanSync({.wanted = read.events,
                            .listed = resources,
                            .kept = &kept,
                            .collectionUrl = client.MemberUrl(""),
                            .fromYear = choice.fromYear,
                            .pullDeletes = context.line.Has("--pull-deletes"),
                            .missingFiles = read.missing});
    if (!plan.stopFile.empty()) {
        context.err << kProgram << plan.stopFile
                    << ": päivätiedostoa ei ole, mutta sen tapahtumia on kalenterissa; "
                       "kalenteria ei muutettu\n";
        return kFailed;
    }
    for (const calendar::NamedEvent& named : plan.named)
        context.out << Why(named.reason) << options::ArgumentForMessage(named.summary) << '\n';

    int counts[3] = {0, 0, 0};
    int pulled = 0;
    if (dryRun) {
        constexpr const char* kWould[] = {"lisättäisiin: ", "muutettaisiin: ", "poistettaisiin: "};
        for (const calendar::PlannedPull& pull : plan.pulls) {
            context.out << (pull.removed ? "poistettaisiin päivätiedostosta "
                                         : "otettaisiin päivätiedostoon ")
                        << FileOf(pull.file) << ": " << options::ArgumentForMessage(pull.summary)
                        << '\n';
        }
        for (const calendar::PlannedWrite& write : plan.writes) {
            context.out << kWould[static_cast<int>(write.kind)]
                        << options::ArgumentForMessage(write.summary) << '\n';
            ++counts[static_cast<int>(write.kind)];
        }
        context.out << "Kuivaharjoitus: " << counts[0] << " lisättäisiin, " << counts[1]
                    << " muutettaisiin, " << counts[2] << " poistettaisiin, " << plan.pulls.size()
                    << " päivätiedostoon; mitään ei muutettu.\n";
        return kSuccess;
    }

    // The day files first: a server write that fails leaves them right, and the next run puts
    // what is left.
    calendar::SyncState next = plan.unchanged;
    std::string failedFile;
    if (!WritePulls(context, plan.pulls, failedFile)) {
        context.err << kProgram << failedFile
                    << ": päivätiedostoon ei voitu kirjoittaa palvelimen muutosta (se muuttui "
                       "välillä tai ei ole kirjoitettavissa); mitään ei muutettu\n";
        return kFailed;
    }
    for (const calendar::PlannedPull& pull : plan.pulls) {
        ++pulled;
        if (pull.removed)
            continue;
        // The line's events are made again at the next run; the kept UID stays with the line.
        const std::vector<calendar::EntryEvent> made =
            calendar::LineEvents(pull.file, pull.newLine, 0, choice.fromYear);
        if (made.size() == 1)
            next[pull.uid] = {pull.url,        pull.etag, made[0].entryUid, pull.file, pull.newLine,
                              pull.lineNumber, 0};
    }
    // A state that cannot be written costs the next run the knowledge of what it wrote: edits
    // made elsewhere are then put over, as before there was a state.
    const auto keep = [&] { WriteState(statePath, next); };

    int done = 0;
    const std::size_t total = plan.writes.size();
    for (const calendar::PlannedWrite& write : plan.writes) {
        const calendar::CalDavResult result =
            write.kind == calendar::WriteKind::Remove
                ? client.Delete(write.url, write.etag)
                : client.Put(write.url, calendar::CalendarObject(*write.event, write.uid),
                             write.etag);
        if (result.outcome != calendar::CalDavOutcome::Done) {
            keep();
            // Only a failure that another run may not meet again is worth running again for.
            context.err << kProgram << Doing(write.kind)
                        << " epäonnistui: " << Described(result, write.url) << "; muutoksista "
                        << done << "/" << total << " tehtiin"
                        << (calendar::IsPassingFailure(result) ? ", aja sync uudelleen" : "")
                        << '\n';
            return kFailed;
        }
        if (write.kind == calendar::WriteKind::Remove) {
            next.erase(write.uid);
        } else {
            const calendar::EntryEvent& event = *write.event;
            // Only an ETag the server gave for this very version tells it apart later.
            const bool strong = !result.etag.empty() && !result.etag.starts_with("W/");
            next[write.uid] = {write.url,  strong ? result.etag : "", event.entryUid, event.file,
                               event.line, event.lineNumber,          event.position};
        }
        ++counts[static_cast<int>(write.kind)];
        ++done;
    }
    keep();
    if (plan.writes.empty() && plan.pulls.empty()) {
        context.out << "Kalenteri on ajan tasalla.\n";
    } else {
        context.out << "Kalenteri päivitetty: " << counts[0] << " lisätty, " << counts[1]
                    << " muutettu, " << counts[2] << " poistettu";
        if (pulled > 0)
            context.out << "; päivätiedostoihin " << pulled << " muutosta palvelimelta";
        context.out << ".\n";
    }
    return kSuccess;
}

}  // namespace cli
