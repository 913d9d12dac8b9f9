// Today's reminders, birthdays and name days as one desktop notification (libnotify): always
// when asked, at most once a day with --once, as the autostart entry and the timer run it.
#include <libnotify/notify.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "almanac/datekeys.h"
#include "almanac/dayfiles.h"
#include "almanac/daysahead.h"
#include "charset/literal.h"
#include "cli/autostart.h"
#include "cli/cli.h"
#include "cli/commands.h"
#include "files/atomic_write.h"
#include "files/folders.h"
#include "files/read.h"
#include "options/options.h"
#include "system/data_folders.h"

namespace cli {
namespace {

constexpr const char* kApplication = "Almiko";
constexpr const char* kIcon = "almiko";
constexpr std::string_view kDefaultTime = "08:00";

constexpr std::size_t kBirthdayFile = almanac::IndexOf(almanac::DayFileKind::Birthdays);

// What the notification holds, in this order: the user's own reminders first, then a holiday or
// a flag day (the flag to raise).
constexpr std::size_t kReminderFiles[] = {almanac::IndexOf(almanac::DayFileKind::Reminders),
                                          almanac::IndexOf(almanac::DayFileKind::Holidays),
                                          almanac::IndexOf(almanac::DayFileKind::Birthdays),
                                          almanac::IndexOf(almanac::DayFileKind::NameDays)};

constexpr std::string_view kTodayIs = "Tänään on "_ansi;
constexpr std::string_view kNoService =
    "Työpöydän ilmoituspalveluun ei saatu yhteyttä, joten muistutusta ei voitu näyttää.\n"_ansi;

// A service that takes the name but never answers would hold each of libnotify's calls for
// D-Bus's 25 s; the whole notification has this long instead.
constexpr auto kServiceDeadline = std::chrono::seconds(8);

// The day the reminder was last posted, "YYYY-MM-DD", in the user's state folder.
constexpr const char* kStampName = "notified";
constexpr std::size_t kStampLimit = 64;

// The birthdays' lines of a composed view (Windows-1252, CR LF), each without its line end.
std::vector<std::string> SectionLines(std::string_view view, std::string_view heading,
                                      std::size_t* begin = nullptr, std::size_t* end = nullptr) {
    std::vector<std::string> lines;
    const std::string start = "\r\n" + std::string(heading) + "\r\n";
    const std::size_t at = view.find(start);
    if (at == std::string_view::npos)
        return lines;
    std::size_t from = at + start.size();
    if (begin != nullptr)
        *begin = from;
    while (from < view.size()) {
        const std::size_t lineEnd = std::min(view.find("\r\n", from), view.size());
        if (lineEnd == from)
            break;
        lines.emplace_back(view.substr(from, lineEnd - from));
        from = std::min(lineEnd + 2, view.size());
    }
    if (end != nullptr)
        *end = from;
    return lines;
}

// The age a birthday line with its year ("dd.mm.yyyy …") gives today, as " 37 v.".
std::string AgeText(std::string_view line, int year) {
    if (line.size() < 10 || line[2] != '.' || line[5] != '.')
        return {};
    int born = 0;
    for (const char c : line.substr(6, 4)) {
        if (c < '0' || c > '9')
            return {};
        born = born * 10 + (c - '0');
    }
    return born > 0 && born <= year ? " " + std::to_string(year - born) + " v." : std::string();
}

// Today's birthdays with the user's own first and those the almanac ships after them, each with
// its age when it has a year.
std::string OwnBirthdaysFirst(std::string view, std::string_view sampleView, int year) {
    const std::string_view heading = almanac::DayFileTable[kBirthdayFile].heading;
    std::size_t begin = 0, end = 0;
    const std::vector<std::string> lines = SectionLines(view, heading, &begin, &end);
    if (lines.empty())
        return view;
    const std::vector<std::string> shipped = SectionLines(sampleView, heading);
    std::string own, almanacs;
    for (const std::string& line : lines) {
        const bool fromAlmanac = std::find(shipped.begin(), shipped.end(), line) != shipped.end();
        (fromAlmanac ? almanacs : own) += line + AgeText(line, year) + "\r\n";
    }
    return view.replace(begin, end - begin, own + almanacs);
}

// The text of today's view without its empty first and last lines, UTF-8 with line feeds.
std::string BodyText(std::string_view view1252) {
    std::string body = TerminalText(view1252);
    const std::size_t first = body.find_first_not_of('\n');
    const std::size_t last = body.find_last_not_of('\n');
    return first == std::string::npos ? std::string() : body.substr(first, last - first + 1);
}

bool ServerTakesMarkup() {
    GList* caps = notify_get_server_caps();
    bool markup = false;
    for (GList* cap = caps; cap != nullptr; cap = cap->next) {
        if (std::string_view(static_cast<const char*>(cap->data)) == "body-markup")
            markup = true;
    }
    g_list_free_full(caps, g_free);
    return markup;
}

// libnotify warns on standard error when it cannot reach the service; the program says so itself
// in the user's language.
void IgnoreLibraryWarning(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// Ends the program with the no-service message when the notification has not come about by
// the deadline; the calls that wait on the service cannot be stopped otherwise.
class Deadline {
  public:
    Deadline(const Context& context, std::chrono::seconds limit)
        : watch_([this, &context, limit] {
              std::unique_lock lock(mutex_);
              if (!done_changed_.wait_for(lock, limit, [this] { return done_; })) {
                  context.err << TerminalText(kNoService) << std::flush;
                  std::_Exit(kFailed);
              }
          }) {}
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
    ~Deadline() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_changed_.notify_one();
        watch_.join();
    }

  private:
    std::mutex mutex_;
    std::condition_variable done_changed_;
    bool done_ = false;
    std::thread watch_;
};

std::string StampPath() {
    const std::string state = files::XdgFolder(files::XdgKind::State);
    return state.empty() ? std::string() : state + "/almiko/" + kStampName;
}

std::string DayText(const almanac::CalendarDate& day) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
    return text;
}

bool PostedOn(const almanac::CalendarDate& day) {
    const std::string path = StampPath();
    const std::optional<files::FileStart> stamp =
        path.empty() ? std::nullopt : files::ReadRegularFile(path, kStampLimit);
    return stamp && stamp->bytes == DayText(day) + "\n";
}

void MarkPosted(const almanac::CalendarDate& day) {
    const std::string path = StampPath();
    // A stamp that cannot be written costs at most one more reminder that day.
    if (!path.empty() && files::MakePrivateFolder(files::FolderOf(path)))
        files::WriteFileAtomically(path, DayText(day) + "\n");
}

// Posts the notification; false when the service could not be reached.
bool Show(const std::string& summary, std::string body) {
    g_log_set_handler("libnotify",
                      static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
                      IgnoreLibraryWarning, nullptr);
    if (!notify_init(kApplication))
        return false;
    // A server that reads markup would take "<" and "&" of an entry as markup.
    if (ServerTakesMarkup()) {
        gchar* escaped = g_markup_escape_text(body.c_str(), -1);
        body = escaped;
        g_free(escaped);
    }
    NotifyNotification* notification =
        notify_notification_new(summary.c_str(), body.c_str(), kIcon);
    GError* error = nullptr;
    const bool shown = notify_notification_show(notification, &error);
    if (error != nullptr)
        g_error_free(error);
    g_object_unref(notification);
    notify_uninit();
    return shown;
}

int Post(const Context& context, bool once) {
    const almanac::CalendarDate today = context.clock.Today();
    if (once && PostedOn(today))
        return kSuccess;
    const std::vector<almanac::CalendarDate> days{today};
    const std::vector<std::string> views =
        almanac::ComposeTodayViews(context.folder, days, kReminderFiles);
    // Nothing to remind: the desktop is not bothered at all.
    if (!almanac::HoldsEntries(views[0]))
        return kSuccess;

    // The almanac's birthdays of the day, as the shipped sample shows them.
    const std::string samples = platform::SampleFolder();
    const std::size_t birthdays[] = {kBirthdayFile};
    const std::string sampleView =
        samples.empty() ? std::string() : almanac::ComposeTodayViews(samples, days, birthdays)[0];
    const std::string body = OwnBirthdaysFirst(views[0], sampleView, today.year);

    std::string longDate;
    almanac::FormatDate(context.clock, longDate, almanac::DateKind::LongDate);
    const std::string summary = TerminalText(std::string(kTodayIs) + longDate);
    bool shown = false;
    {
        const Deadline deadline(context, kServiceDeadline);
        shown = Show(summary, BodyText(body));
    }
    if (!shown) {
        context.err << TerminalText(kNoService);
        return kFailed;
    }
    MarkPosted(today);
    return kSuccess;
}

// "H:MM" or "HH:MM", 00:00 to 23:59, as "HH:MM"; nullopt for anything else.
std::optional<std::string> TimeOfDay(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon < 1 || colon > 2 || text.size() != colon + 3)
        return std::nullopt;
    int parts[2] = {0, 0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == colon)
            continue;
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        int& part = parts[i < colon ? 0 : 1];
        part = part * 10 + (text[i] - '0');
    }
    if (parts[0] > 23 || parts[1] > 59)
        return std::nullopt;
    std::string at;
    for (const int part : parts) {
        if (!at.empty())
            at += ':';
        at += static_cast<char>('0' + part / 10);
        at += static_cast<char>('0' + part % 10);
    }
    return at;
}

}  // namespace

int Notify(const Context& context, std::span<const std::string>) {
    const options::CommandLine& line = context.line;
    if (!line.Has("--autostart")) {
        if (line.Has("--at"))
            return UsageError(context, "--at kuuluu valitsimelle --autostart on");
        return Post(context, line.Has("--once"));
    }
    const std::string autostart = line.Value("--autostart");
    if (autostart != "on" && autostart != "off")
        return UsageError(context,
                          "--autostart on tai off, ei " + options::ArgumentForMessage(autostart));
    if (line.Has("--once"))
        return UsageError(context, "--once ei käy yhteen valitsimen --autostart kanssa");
    if (autostart == "off") {
        if (line.Has("--at"))
            return UsageError(context, "--at kuuluu valitsimelle --autostart on");
        return Autostart(context, false, {});
    }
    const std::string given = line.Has("--at") ? line.Value("--at") : std::string(kDefaultTime);
    const std::optional<std::string> at = TimeOfDay(given);
    if (!at) {
        return UsageError(context, std::string("--at ottaa kellonajan TT:MM (00:00–23:59), ei ") +
                                       options::ArgumentForMessage(given));
    }
    return Autostart(context, true, *at);
}

}  // namespace cli
