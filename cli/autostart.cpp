// The reminder without asking: an autostart entry that posts it at login and, where systemd's
// user instance runs, a timer that posts it every day at a set time and catches up on a day the
// machine slept or was off. Both run `notify --once`, so the day's reminder comes once.
#include "cli/autostart.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "charset/charset.h"
#include "charset/literal.h"
#include "cli/cli.h"
#include "files/atomic_write.h"
#include "files/folders.h"
#include "options/options.h"

extern char** environ;

namespace cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "almiko-cli";
constexpr const char* kEntryName = "almiko-notify.desktop";
constexpr const char* kServiceName = "almiko-notify.service";
constexpr const char* kTimerName = "almiko-notify.timer";

constexpr std::string_view kNoConfigFolder =
    "Asetuskansiota ei löydy: $XDG_CONFIG_HOME ja $HOME puuttuvat.\n"_ansi;
constexpr std::string_view kNotWritten = "automaattista käynnistystä ei voitu tallentaa"_ansi;
constexpr std::string_view kNotRemoved = "automaattista käynnistystä ei voitu poistaa"_ansi;
constexpr std::string_view kOn = "Almiko näyttää päivän muistutuksen kirjauduttaessa: "_ansi;
constexpr std::string_view kTimerOn = "Almiko näyttää päivän muistutuksen joka päivä kello "_ansi;
constexpr std::string_view kNoUserInstance =
    "systemd:n käyttäjäpalvelua ei ole, joten muistutus näytetään vain kirjauduttaessa.\n"_ansi;
constexpr std::string_view kNotEnabled =
    "Ajastinta ei voitu ottaa käyttöön: systemctl --user "
    "enable --now almiko-notify.timer epäonnistui.\n"_ansi;
constexpr std::string_view kOff = "Almiko ei näytä päivän muistutusta kirjauduttaessa.\n"_ansi;
constexpr std::string_view kEntryRemoved = "Poistettu kirjautumisen käynnistystiedosto: "_ansi;
constexpr std::string_view kTimerRemoved = "Poistettu päivittäinen ajastin: "_ansi;
constexpr std::string_view kUnusableProgram =
    "Ohjelman polkua ei voi kirjoittaa käynnistystiedostoon: "_ansi;
constexpr std::string_view kUnusableInUnit =
    "Ohjelman polkua ei voi kirjoittaa ajastimen palvelutiedostoon: "_ansi;
constexpr std::string_view kUnusablePath =
    "Kansion nimeä ei voi kirjoittaa käynnistystiedostoon: "_ansi;

// Where the files go: $XDG_CONFIG_HOME, or ~/.config when the variable is unset or not an
// absolute path, as the XDG rules have it; the systemd user units under it.
struct Places {
    fs::path entry;
    fs::path service;
    fs::path timer;
    fs::path wanted;  // the link `systemctl --user enable` makes
};

std::optional<Places> PlacesNow() {
    const std::string config = files::XdgFolder(
        files::XdgKind::Config, files::Environment("XDG_CONFIG_HOME"), files::Environment("HOME"));
    if (config.empty())
        return std::nullopt;
    const fs::path units = fs::path(config) / "systemd" / "user";
    return Places{fs::path(config) / "autostart" / kEntryName, units / kServiceName,
                  units / kTimerName, units / "timers.target.wants" / kTimerName};
}

// The almiko-cli that runs, by its path (a test that runs the commands in-process has none);
// otherwise the name, found on PATH at login.
std::string ProgramPath(const Context& context) {
    if (fs::path(context.programPath).filename() == kProgram)
        return context.programPath;
    return kProgram;
}

// Whether an argument can stand in an entry or a unit file exactly: UTF-8, as both are, and no
// control character but the tab, which both can write as "\t".
bool Writable(std::string_view argument) {
    if (!charset::IsValidUtf8(argument))
        return false;
    for (char c : argument) {
        if (c != '\t' && (static_cast<unsigned char>(c) < 0x20 || c == '\x7f'))
            return false;
    }
    return true;
}

// Whether a desktop finds the program an entry names: GLib looks for the program's file by the
// Exec line's first word before it reads the field codes in it, so a "%" in the program's path,
// written "%%" as the rules want, names a file that is not there and the entry never starts.
bool EntryFindsProgram(std::string_view program) {
    return program.find('%') == std::string_view::npos;
}

// One argument of a desktop entry's Exec line, quoted as the desktop entry rules want it; then
// escaped as a string of the entry.
void AppendExecArgument(std::string& exec, std::string_view argument) {
    static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`=";
    std::string quoted;
    const bool quote = argument.empty() || argument.find_first_of(kReserved) != std::string::npos;
    for (char c : argument) {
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
}

// One argument of a unit's ExecStart line, in double quotes with systemd's C-style escapes; "%"
// doubled, so that no specifier is read into it, and in the arguments "$" too, so that no
// variable is (systemd reads none in the program's name).
void AppendExecStartArgument(std::string& exec, std::string_view argument) {
    const bool program = exec.empty();
    if (!program)
        exec += ' ';
    exec += '"';
    for (char c : argument) {
        if (c == '\\' || c == '"')
            exec += '\\';
        if (c == '\t')
            exec += "\\t";
        else if (c == '%' || (c == '$' && !program))
            exec += std::string(2, c);
        else
            exec += c;
    }
    exec += '"';
}

// systemd takes no quote, backslash or control character in the name of the program it starts.
bool SystemdStarts(std::string_view program) {
    return std::none_of(program.begin(), program.end(), [](char c) {
        return c == '"' || c == '\'' || c == '\\' || static_cast<unsigned char>(c) < 0x20 ||
               c == '\x7f';
    });
}

std::string EntryText(const std::vector<std::string>& command) {
    std::string exec;
    for (const std::string& argument : command) AppendExecArgument(exec, argument);
    // The entry is UTF-8, as desktop entries are.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Almiko: päivän muistutus\n"
           "Comment=Näyttää tämän päivän muistettavat, syntymäpäivät ja nimipäivät\n"
           "Exec=" +
           exec +
           "\n"
           "Icon=almiko\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "X-GNOME-Autostart-enabled=true\n";
}

std::string ServiceText(const std::vector<std::string>& command) {
    std::string exec;
    for (const std::string& argument : command) AppendExecStartArgument(exec, argument);
    return "[Unit]\n"
           "Description=Almiko: päivän muistutus\n"
           "\n"
           "[Service]\n"
           "Type=oneshot\n"
           "ExecStart=" +
           exec + "\n";
}

// Every day at the time, local time; a day the machine slept or was off through it gets its run
// as soon as it is up again.
std::string TimerText(std::string_view at) {
    return "[Unit]\n"
           "Description=Almiko: päivän muistutus joka päivä\n"
           "\n"
           "[Timer]\n"
           "OnCalendar=*-*-* " +
           std::string(at) +
           ":00\n"
           "Persistent=true\n"
           "\n"
           "[Install]\n"
           "WantedBy=timers.target\n";
}

// Runs `systemctl --user ARGS...` (found on PATH) with nothing on the terminal; true when it
// succeeded.
bool Systemctl(std::vector<std::string> args) {
    args.insert(args.begin(), {"systemctl", "--user"});
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    pid_t child = 0;
    const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether the user's own systemd runs, to take a timer.
bool UserInstanceRuns() {
    return Systemctl({"show-environment"});
}

bool Write(const Context& context, const fs::path& path, const std::string& text) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (!error) {
        errno = 0;
        if (files::WriteFileAtomically(path.string(), text))
            return true;
        error.assign(errno, std::generic_category());
    }
    ReportFailure(context, kNotWritten, path.string(), error.value());
    return false;
}

// Removes the file if it is there; gone says whether it was.
bool Remove(const Context& context, const fs::path& path, bool& gone) {
    std::error_code error;
    gone = fs::remove(path, error);
    if (error) {
        ReportFailure(context, kNotRemoved, path.string(), error.value());
        return false;
    }
    return true;
}

int On(const Context& context, const Places& places, std::string_view at) {
    // The day files of now are those of the login too, wherever the login starts.
    const std::vector<std::string> command{ProgramPath(context), "-d", context.folder, "notify",
                                           "--once"};
    if (!Writable(command[0]) || !EntryFindsProgram(command[0])) {
        context.err << TerminalText(kUnusableProgram) << options::ArgumentForMessage(command[0])
                    << '\n';
        return kRefused;
    }
    if (!Writable(context.folder)) {
        context.err << TerminalText(kUnusablePath) << options::ArgumentForMessage(context.folder)
                    << '\n';
        return kRefused;
    }
    const bool timer = UserInstanceRuns();
    if (timer && !SystemdStarts(command[0])) {
        context.err << TerminalText(kUnusableInUnit) << options::ArgumentForMessage(command[0])
                    << '\n';
        return kRefused;
    }
    if (!Write(context, places.entry, EntryText(command)))
        return kFailed;
    context.out << TerminalText(kOn) << options::ArgumentForMessage(places.entry.string()) << '\n';
    if (!timer) {
        context.out << TerminalText(kNoUserInstance);
        return kSuccess;
    }
    if (!Write(context, places.service, ServiceText(command)) ||
        !Write(context, places.timer, TimerText(at)))
        return kFailed;
    if (!Systemctl({"daemon-reload"}) || !Systemctl({"enable", "--now", kTimerName})) {
        context.err << TerminalText(kNotEnabled);
        return kFailed;
    }
    context.out << TerminalText(kTimerOn) << at << ": "
                << options::ArgumentForMessage(places.timer.string()) << '\n';
    return kSuccess;
}

int Off(const Context& context, const Places& places) {
    const bool instance = UserInstanceRuns();
    // A timer that is not there to stop is no failure: the files go all the same.
    if (instance)
        Systemctl({"disable", "--now", kTimerName});
    std::error_code error;
    bool removed = true;
    bool gone = false;
    if (fs::is_symlink(places.wanted, error))
        removed = Remove(context, places.wanted, gone);
    bool timerGone = false;
    bool entryGone = false;
    removed = Remove(context, places.timer, timerGone) && removed;
    removed = Remove(context, places.service, gone) && removed;
    removed = Remove(context, places.entry, entryGone) && removed;
    if (instance)
        Systemctl({"daemon-reload"});
    if (!removed)
        return kFailed;
    if (entryGone)
        context.out << TerminalText(kEntryRemoved)
                    << options::ArgumentForMessage(places.entry.string()) << '\n';
    if (timerGone)
        context.out << TerminalText(kTimerRemoved)
                    << options::ArgumentForMessage(places.timer.string()) << '\n';
    context.out << TerminalText(kOff);
    return kSuccess;
}

}  // namespace

int Autostart(const Context& context, bool on, std::string_view at) {
    const std::optional<Places> places = PlacesNow();
    if (!places) {
        context.err << TerminalText(kNoConfigFolder);
        return kFailed;
    }
    return on ? On(context, *places, at) : Off(context, *places);
}

}  // namespace cli
