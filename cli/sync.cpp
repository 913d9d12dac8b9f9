// sync: the day files as a calendar on the user's CalDAV server. The server's events are listed
// first; then Almiko's own events are put where an entry is new or shows otherwise now, and
// deleted where their entry is gone. Every write is conditional on the version listed, so that
// nothing the user changed meanwhile is overwritten, and events that are not Almiko's are never
// written at all. A run that fails part way leaves a calendar the next run completes.
#include <libical/ical.h>

#include <map>
#include <string>
#include <vector>

#include "almanac/dayfiles.h"
#include "calendar/caldav.h"
#include "calendar/sync_events.h"
#include "calendar/sync_settings.h"
#include "cli/cli.h"
#include "cli/commands.h"
#include "options/options.h"

namespace cli {
namespace {

constexpr std::string_view kProgram = "almiko-cli sync: ";

enum class Change { Add, Update, Remove };

struct PlannedChange {
    Change change;
    std::string url;
    std::string etag;                   // of the server's version; empty for a new event
    const calendar::EntryEvent* event;  // what goes there; null for a removal
    std::string summary;                // for the dry run's lines
};

struct ServerEvent {
    std::string url;
    std::string etag;
    std::string summary;
    bool showsWanted = false;
};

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
        return kWriteFailed;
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

const char* Doing(Change change) {
    switch (change) {
        case Change::Add:
            return "tapahtuman lisäys";
        case Change::Update:
            return "tapahtuman muutos";
        case Change::Remove:
            break;
    }
    return "tapahtuman poisto";
}

// Almiko's own events on the server by UID; a second copy of one is no longer wanted.
std::map<std::string, ServerEvent> OwnEvents(
    const std::vector<calendar::RemoteResource>& resources, std::vector<ServerEvent>& extraCopies,
    const std::map<std::string, const calendar::EntryEvent*>& wanted) {
    std::map<std::string, ServerEvent> own;
    for (const calendar::RemoteResource& resource : resources) {
        icalcomponent* object = icalparser_parse_string(resource.data.c_str());
        if (object == nullptr)
            continue;
        icalcomponent* vevent =
            icalcomponent_isa(object) == ICAL_VEVENT_COMPONENT
                ? object
                : icalcomponent_get_first_component(object, ICAL_VEVENT_COMPONENT);
        // An object holding anything besides one event of ours is the user's, whatever it says.
        if (vevent != nullptr && calendar::IsAlmikoEvent(vevent) &&
            (vevent == object || icalcomponent_count_components(object, ICAL_ANY_COMPONENT) == 1)) {
            const std::string uid = icalcomponent_get_uid(vevent);
            const char* summary = icalcomponent_get_summary(vevent);
            ServerEvent event{resource.url, resource.etag, summary != nullptr ? summary : ""};
            const auto want = wanted.find(uid);
            event.showsWanted = want != wanted.end() && calendar::ShowsSame(vevent, *want->second);
            if (!own.emplace(uid, event).second)
                extraCopies.push_back(std::move(event));
        }
        icalcomponent_free(object);
    }
    return own;
}

// sync --calendars: the calendars the URL's server has for the user.
int ListCalendars(const Context& context, const calendar::CalendarSettings& settings) {
    std::string password, problem;
    if (!calendar::RunPasswordCommand(settings.passwordCommand, password, problem)) {
        context.err << kProgram << problem << '\n';
        return kWriteFailed;
    }
    calendar::CalDavClient client(settings.url, settings.user, password, settings.timeoutSeconds);
    std::fill(password.begin(), password.end(), '\0');
    if (!settings.certificates.empty())
        client.TrustOnly(settings.certificates);
    std::string calendars;
    if (!CalendarList(client, settings.url, calendars)) {
        context.err << kProgram << calendars;
        return kWriteFailed;
    }
    context.out << calendars;
    return kSuccess;
}

std::string ResourceName(const std::string& uid) {
    std::string name;
    for (char c : uid) name += c == '@' ? '-' : c;
    return name + ".ics";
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
    bool found = false;
    std::string unreadable;
    const std::vector<calendar::EntryEvent> events = calendar::DayFileEvents(
        context.folder, settings.files, context.clock.Today().year, context.err, found, unreadable);
    // A file that could not be read would have its events deleted as if its entries were gone.
    if (!unreadable.empty()) {
        context.err << kProgram << unreadable
                    << ": päivätiedostoa ei voitu lukea; kalenteria ei muutettu\n";
        return kWriteFailed;
    }
    // Without a single day file (the wrong folder, a new machine) a sync would empty the
    // calendar of every entry the day files elsewhere still hold.
    if (!found) {
        std::string names;
        for (const std::size_t file : settings.files)
            names +=
                (names.empty() ? "" : ", ") + std::string(almanac::DayFileTable[file].fileName);
        context.err << kProgram << names << ": ei yhtään päivätiedostoa kansiossa "
                    << options::ArgumentForMessage(context.folder.empty() ? "." : context.folder)
                    << "; kalenteria ei muutettu\n";
        return kRefused;
    }
    std::map<std::string, const calendar::EntryEvent*> wanted;
    for (const calendar::EntryEvent& event : events) wanted.emplace(event.uid, &event);

    std::string password;
    if (!calendar::RunPasswordCommand(settings.passwordCommand, password, problem)) {
        context.err << kProgram << problem << '\n';
        return kWriteFailed;
    }
    calendar::CalDavClient client(settings.url, settings.user, password, settings.timeoutSeconds);
    std::fill(password.begin(), password.end(), '\0');
    if (!settings.certificates.empty())
        client.TrustOnly(settings.certificates);
    if (const int status = CheckEventCalendar(context, client, settings.url); status != kSuccess)
        return status;

    std::vector<calendar::RemoteResource> resources;
    const calendar::CalDavResult listed = client.ListEvents(resources);
    if (listed.outcome != calendar::CalDavOutcome::Done) {
        context.err << kProgram
                    << "kalenterin luku epäonnistui: " << Described(listed, settings.url)
                    << "; mitään ei muutettu\n";
        return kWriteFailed;
    }

    std::vector<ServerEvent> extraCopies;
    const std::map<std::string, ServerEvent> own = OwnEvents(resources, extraCopies, wanted);
    std::vector<PlannedChange> plan;
    for (const calendar::EntryEvent& event : events) {
        if (wanted.at(event.uid) != &event)
            continue;  // the same UID twice cannot happen but for a hash collision: one goes
        const auto there = own.find(event.uid);
        if (there == own.end()) {
            plan.push_back({Change::Add, client.MemberUrl(ResourceName(event.uid)), "", &event,
                            event.summary});
        } else if (!there->second.showsWanted) {
            plan.push_back(
                {Change::Update, there->second.url, there->second.etag, &event, event.summary});
        }
    }
    for (const auto& [uid, event] : own) {
        if (wanted.count(uid) == 0)
            plan.push_back({Change::Remove, event.url, event.etag, nullptr, event.summary});
    }
    for (const ServerEvent& copy : extraCopies)
        plan.push_back({Change::Remove, copy.url, copy.etag, nullptr, copy.summary});

    int counts[3] = {0, 0, 0};
    if (dryRun) {
        constexpr const char* kWould[] = {"lisättäisiin: ", "muutettaisiin: ", "poistettaisiin: "};
        for (const PlannedChange& change : plan) {
            context.out << kWould[static_cast<int>(change.change)]
                        << options::ArgumentForMessage(change.summary) << '\n';
            ++counts[static_cast<int>(change.change)];
        }
        context.out << "Kuivaharjoitus: " << counts[0] << " lisättäisiin, " << counts[1]
                    << " muutettaisiin, " << counts[2] << " poistettaisiin; mitään ei muutettu.\n";
        return kSuccess;
    }

    int done = 0;
    for (const PlannedChange& change : plan) {
        const calendar::CalDavResult result =
            change.change == Change::Remove
                ? client.Delete(change.url, change.etag)
                : client.Put(change.url, calendar::CalendarObject(*change.event), change.etag);
        if (result.outcome != calendar::CalDavOutcome::Done) {
            // Only a failure that another run may not meet again is worth running again for.
            context.err << kProgram << Doing(change.change)
                        << " epäonnistui: " << Described(result, change.url) << "; muutoksista "
                        << done << "/" << plan.size() << " tehtiin"
                        << (calendar::IsPassingFailure(result) ? ", aja sync uudelleen" : "")
                        << '\n';
            return kWriteFailed;
        }
        ++counts[static_cast<int>(change.change)];
        ++done;
    }
    if (plan.empty()) {
        context.out << "Kalenteri on ajan tasalla.\n";
    } else {
        context.out << "Kalenteri päivitetty: " << counts[0] << " lisätty, " << counts[1]
                    << " muutettu, " << counts[2] << " poistettu.\n";
    }
    return kSuccess;
}

}  // namespace cli
