// Today's reminders, birthdays and name days as one desktop notification (libnotify), and the
// autostart entry that posts it at login.
#include <libnotify/notify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "almanac/datekeys.h"
#include "almanac/dayfiles.h"
#include "almanac/daysahead.h"
#include "charset/charset.h"
#include "charset/literal.h"
#include "cli/cli.h"
#include "cli/commands.h"
#include "options/options.h"

namespace cli {
namespace {

constexpr const char* kApplication = "Almiko";
constexpr const char* kIcon = "almiko";
constexpr const char* kAutostartName = "almiko-notify.desktop";
constexpr const char* kProgram = "almiko-cli";

// What the notification holds, in this order: the user's own reminders first.
constexpr std::size_t kReminderFiles[] = {almanac::IndexOf(almanac::DayFileKind::Reminders),
                                          almanac::IndexOf(almanac::DayFileKind::Birthdays),
                                          almanac::IndexOf(almanac::DayFileKind::NameDays)};

constexpr std::string_view kTodayIs = "Tänään on "_ansi;
constexpr std::string_view kNoService =
    "Työpöydän ilmoituspalveluun ei saatu yhteyttä, joten muistutusta ei voitu näyttää.\n"_ansi;
constexpr std::string_view kNoConfigFolder =
    "Asetuskansiota ei löydy: $XDG_CONFIG_HOME ja $HOME puuttuvat.\n"_ansi;
constexpr std::string_view kNotWritten = "Automaattista käynnistystä ei voitu tallentaa: "_ansi;
constexpr std::string_view kNotRemoved = "Automaattista käynnistystä ei voitu poistaa: "_ansi;
constexpr std::string_view kOn = "Almiko näyttää päivän muistutuksen kirjauduttaessa: "_ansi;
constexpr std::string_view kOff = "Almiko ei näytä päivän muistutusta kirjauduttaessa.\n"_ansi;
constexpr std::string_view kUnusableProgram =
    "Ohjelman polkua ei voi kirjoittaa käynnistystiedostoon: "_ansi;
constexpr std::string_view kUnusablePath =
    "Kansion nimeä ei voi kirjoittaa käynnistystiedostoon: "_ansi;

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

int Post(const Context& context) {
    const almanac::CalendarDate today = context.clock.Today();
    const std::vector<almanac::CalendarDate> days{today};
    const std::vector<std::string> views =
        almanac::ComposeTodayViews(context.folder, days, kReminderFiles);
    // Nothing to remind: the desktop is not bothered at all.
    if (!almanac::HoldsEntries(views[0]))
        return kSuccess;

    std::string longDate;
    almanac::FormatDate(context.clock, longDate, almanac::kLongDate);
    const std::string summary = TerminalText(std::string(kTodayIs) + longDate);
    std::string body = BodyText(views[0]);

    g_log_set_handler("libnotify",
                      static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
                      IgnoreLibraryWarning, nullptr);
    if (!notify_init(kApplication)) {
        context.err << TerminalText(kNoService);
        return kWriteFailed;
    }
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
    if (!shown) {
        context.err << TerminalText(kNoService);
        return kWriteFailed;
    }
    return kSuccess;
}

// The folder of autostart entries: $XDG_CONFIG_HOME/autostart, or ~/.config/autostart when the
// variable is unset or not an absolute path, as the XDG rules have it.
std::filesystem::path AutostartFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/')
        return std::filesystem::path(config) / "autostart";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::filesystem::path(home) / ".config" / "autostart";
    return {};
}

// The almiko-cli that runs, by its path (a test that runs the commands in-process has none);
// otherwise the name, found on PATH at login.
std::string ProgramPath(const Context& context) {
    if (std::filesystem::path(context.programPath).filename() == kProgram)
        return context.programPath;
    return kProgram;
}

// One argument of an Exec line, quoted as the desktop entry rules want it; then the whole value
// escaped as a string of the entry (a tab as "\t"). False when the argument cannot stand there
// at all: it is not UTF-8, or it holds a control character that no entry can carry.
bool AppendExecArgument(std::string& exec, std::string_view argument) {
    if (!charset::IsValidUtf8(argument))
        return false;
    static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`=";
    std::string quoted;
    const bool quote = argument.empty() || argument.find_first_of(kReserved) != std::string::npos;
    for (char c : argument) {
        if (c != '\t' && (static_cast<unsigned char>(c) < 0x20 || c == '\x7f'))
            return false;
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            quoted += '\\';
        quoted += c;
    }
    if (quote)
        quoted = '"' + quoted + '"';
    if (!exec.empty())
        exec += ' ';
    for (char c : quoted) {
        if (c == '\\')
            exec += "\\\\";
        else if (c == '%')
            exec += "%%";
        else if (c == '\t')
            exec += "\\t";
        else
            exec += c;
    }
    return true;
}

int Autostart(const Context& context, bool on) {
    const std::filesystem::path folder = AutostartFolder();
    if (folder.empty()) {
        context.err << TerminalText(kNoConfigFolder);
        return kWriteFailed;
    }
    const std::filesystem::path entry = folder / kAutostartName;
    std::error_code error;
    if (!on) {
        std::filesystem::remove(entry, error);
        if (error) {
            context.err << TerminalText(kNotRemoved) << options::ArgumentForMessage(entry.string())
                        << '\n';
            return kWriteFailed;
        }
        context.out << TerminalText(kOff);
        return kSuccess;
    }

    // The day files of now are those of the login too, wherever the login starts.
    std::string exec;
    const std::string program = ProgramPath(context);
    if (!AppendExecArgument(exec, program)) {
        context.err << TerminalText(kUnusableProgram) << options::ArgumentForMessage(program)
                    << '\n';
        return kRefused;
    }
    if (!AppendExecArgument(exec, "-d") || !AppendExecArgument(exec, context.folder) ||
        !AppendExecArgument(exec, "notify")) {
        context.err << TerminalText(kUnusablePath) << options::ArgumentForMessage(context.folder)
                    << '\n';
        return kRefused;
    }
    // The entry is UTF-8, as desktop entries are.
    const std::string text =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Almiko: päivän muistutus\n"
        "Comment=Näyttää tämän päivän muistettavat, syntymäpäivät ja "
        "nimipäivät\n"
        "Exec=" +
        exec +
        "\n"
        "Icon=almiko\n"
        "Terminal=false\n"
        "NoDisplay=true\n"
        "X-GNOME-Autostart-enabled=true\n";
    // Written beside the entry and renamed over it, so that a login never reads half a file.
    const std::filesystem::path temporary =
        folder / ("." + std::string(kAutostartName) + "." + std::to_string(::getpid()));
    std::filesystem::create_directories(folder, error);
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        written = out.write(text.data(), static_cast<std::streamsize>(text.size())).flush().good();
    }
    if (written)
        std::filesystem::rename(temporary, entry, error);
    if (!written || error) {
        std::filesystem::remove(temporary, error);
        context.err << TerminalText(kNotWritten) << options::ArgumentForMessage(entry.string())
                    << '\n';
        return kWriteFailed;
    }
    context.out << TerminalText(kOn) << options::ArgumentForMessage(entry.string()) << '\n';
    return kSuccess;
}

}  // namespace

int Notify(const Context& context, std::span<const std::string>) {
    if (!context.line.Has("--autostart"))
        return Post(context);
    const std::string autostart = context.line.Value("--autostart");
    if (autostart != "on" && autostart != "off")
        return UsageError(context,
                          "--autostart on tai off, ei " + options::ArgumentForMessage(autostart));
    return Autostart(context, autostart == "on");
}

}  // namespace cli
