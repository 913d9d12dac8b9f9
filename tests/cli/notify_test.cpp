// almiko-cli notify --autostart, in-process: the entry it writes and removes.
#include <gio/gdesktopappinfo.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "options/options.h"
#include "system/failure_report.h"
#include "tests/cli/day_folder.h"
#include "tests/cli/run_cli.h"

namespace {

namespace fs = std::filesystem;

// Turns the login reminder on and off through the notify command and checks the desktop entry that
// appears in or vanishes from the autostart folder. ScopedEnv points XDG_CONFIG_HOME or HOME into
// the test's scratch folder before an entry is written, so the user's own settings stay out of it.
// The entry is compared byte for byte with what Entry builds and, where it matters, also handed to
// desktop-file-validate. The remaining tests cover folder names that need quoting or cannot be
// written, the choice of folder, and lines that are refused.
const almanac::FixedClock kClock({2026, 12, 24, 4}, {8, 0, 0});

CliOutcome RunWith(const std::vector<std::string>& args) {
    return RunCliAt(args, kClock);
}

// Binary mode keeps line ends as they are. A file that cannot be opened gives an empty string,
// which matches no expected entry.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sets an environment variable for one test and puts it back after.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        // The old value is copied before Set runs, because the pointer from getenv may no longer
        // hold once the variable is changed.
        if (const char* old = std::getenv(name))
            old_ = old;
        Set(value);
    }
    // A variable that was not set before is removed again, not left empty. Several of these in one
    // scope are undone in reverse order.
    ~ScopedEnv() { Set(old_); }

  private:
    // No value and an empty value are different states: the first removes the variable, the second
    // sets it to nothing.
    void Set(const std::optional<std::string>& value) {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // Only the pointer is kept, so the name has to outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// The command goes in as it stands, so the caller has to give it already quoted and escaped.
std::string Entry(const std::string& exec) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Almiko: p\u00e4iv\u00e4n muistutus\n"
           "Comment=N\u00e4ytt\u00e4\u00e4 t\u00e4m\u00e4n p\u00e4iv\u00e4n muistettavat, "
           "syntym\u00e4p\u00e4iv\u00e4t ja nimip\u00e4iv\u00e4t\n"
           "Exec=" +
           exec +
           "\n"
           "Icon=almiko\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "X-GNOME-Autostart-enabled=true\n";
}

// The tests never reach the user's own systemd: systemctl is found on PATH, and PATH holds only
// a stand-in that logs its arguments and succeeds while the file "running" is beside it (the
// user instance runs); no bus and no runtime folder of the user's is named either.
class AutostartTest : public DayFolderTest {
  protected:
    void SetUp() override {
        DayFolderTest::SetUp();
        fs::create_directories(Bin());
        Write((Bin() / "systemctl").c_str(),
              "#!/bin/sh\necho \"$*\" >>\"${0%/*}/calls\"\n[ -e \"${0%/*}/running\" ]\n");
        fs::permissions(Bin() / "systemctl", fs::perms::owner_all);
        fs::create_directories(Folder() / "run");
        fs::permissions(Folder() / "run", fs::perms::owner_all);
        path_.emplace("PATH", Bin().string());
        runtime_.emplace("XDG_RUNTIME_DIR", (Folder() / "run").string());
        bus_.emplace("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (Folder() / "no-bus").string());
    }
    void TearDown() override {
        bus_.reset();
        runtime_.reset();
        path_.reset();
        DayFolderTest::TearDown();
    }

    fs::path Bin() const { return Folder() / "bin"; }
    void UserInstanceRuns() const { Write((Bin() / "running").c_str(), ""); }
    // What systemctl was asked since the last call, one line per run.
    std::string SystemctlCalls() const {
        std::string calls = ReadFile(Bin() / "calls");
        fs::remove(Bin() / "calls");
        return calls;
    }

  private:
    std::optional<ScopedEnv> path_, runtime_, bus_;
};

// The entry as desktop-file-validate judges it: nothing to say.
int Validate(const fs::path& entry) {
    return std::system(("/usr/bin/desktop-file-validate '" + entry.string() + "'").c_str());
}

const std::string kNoUserInstance =
    "systemd:n k\u00e4ytt\u00e4j\u00e4palvelua ei ole, joten muistutus n\u00e4ytet\u00e4\u00e4n "
    "vain kirjauduttaessa.\n";

TEST_F(AutostartTest, OnWritesTheEntryOffRemovesIt) {
    WriteSampleFiles();
    const fs::path config = Folder() / "config";
    ScopedEnv xdg("XDG_CONFIG_HOME", config.string());
    const fs::path entry = config / "autostart" / "almiko-notify.desktop";

    const CliOutcome on = RunWith({"notify", "--autostart", "on"});
    EXPECT_EQ(on.status, 0);
    EXPECT_EQ(on.out,
              "Almiko n\u00e4ytt\u00e4\u00e4 p\u00e4iv\u00e4n muistutuksen "
              "kirjauduttaessa: " +
                  entry.string() + "\n" + kNoUserInstance);
    EXPECT_EQ(on.err, "");
    // The folder of now, so that the login reads the same day files; at most once a day, so that
    // a login after the timer has posted the day's reminder brings nothing new.
    EXPECT_EQ(ReadFile(entry), Entry("almiko-cli -d " + Folder().string() + " notify --once"));
    EXPECT_EQ(Validate(entry), 0);
    // Without systemd's user instance no unit is written.
    EXPECT_FALSE(fs::exists(config / "systemd"));
    EXPECT_EQ(SystemctlCalls(), "--user show-environment\n");
    // Again: the entry is replaced, nothing else is left beside it.
    EXPECT_EQ(RunWith({"--autostart=on", "notify"}).status, 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator()),
              1);

    // It names what it removed; off when already off is no failure and removes nothing.
    const std::string off =
        "Almiko ei n\u00e4yt\u00e4 p\u00e4iv\u00e4n muistutusta kirjauduttaessa.\n";
    const std::string removed =
        "Poistettu kirjautumisen k\u00e4ynnistystiedosto: " + entry.string() + "\n" + off;
    for (const std::string& expected : {removed, off}) {
        const CliOutcome run = RunWith({"notify", "--autostart", "off"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, expected);
        EXPECT_FALSE(fs::exists(entry));
    }
}

TEST_F(AutostartTest, AFolderNameQuotedForTheExecLine) {
    const fs::path odd = Folder() / "p\u00e4iv\u00e4 $HOME \"q\" `x` 100% a\\b";
    fs::create_directories(odd);
    Write((odd / "ALMIKO.MUI").c_str(), " 24.12.0000  x\r\n");
    const fs::path config = Folder() / "config";
    ScopedEnv xdg("XDG_CONFIG_HOME", config.string());
    EXPECT_EQ(RunWith({"-d", odd.string(), "notify", "--autostart", "on"}).status, 0);
    const fs::path entry = config / "autostart" / "almiko-notify.desktop";
    EXPECT_EQ(ReadFile(entry), Entry("almiko-cli -d \"" + Folder().string() +
                                     "/p\u00e4iv\u00e4 \\\\$HOME \\\\\"q\\\\\" \\\\`x\\\\` 100%% "
                                     "a\\\\\\\\b\" notify --once"));
    EXPECT_EQ(Validate(entry), 0);
}

// A folder whose name no Exec line can hold (a control character, or bytes that are not UTF-8)
// is refused, and no entry is written.
TEST_F(AutostartTest, AFolderNameTheExecLineCannotHoldIsRefused) {
    const fs::path config = Folder() / "config";
    ScopedEnv xdg("XDG_CONFIG_HOME", config.string());
    const struct {
        std::string name;
        // What the message shows in place of the real name: a control character, the line feed
        // included, becomes a question mark, so the message stays on one line.
        std::string shown;
    } cases[] = {
        {"a\x1f"
         "b",
         "a?b"},
        {"a\nb", "a?b"},
        {"p\xe4iv\xe4", "p\u00e4iv\u00e4"},  // Windows-1252, shown as such
    };
    for (const auto& c : cases) {
        const fs::path folder = Folder() / c.name;
        fs::create_directories(folder);
        const CliOutcome run = RunWith({"-d", folder.string(), "notify", "--autostart", "on"});
        // The name on the command line is at fault, hence status 2. A failure to store the entry
        // gives 1, as a later test shows.
        EXPECT_EQ(run.status, 2) << c.shown;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "Kansion nime\u00e4 ei voi kirjoittaa k\u00e4ynnistystiedostoon: " +
                               Folder().string() + "/" + c.shown + "\n");
        EXPECT_FALSE(fs::exists(config / "autostart" / "almiko-notify.desktop"));
    }
}

// The Exec line as a desktop reads it (GLib: the entry's string rules, then the quoting, then
// the field codes, of which "%%" is the only one written), as the words of the command it runs.
std::vector<std::string> ExecWords(const fs::path& entry) {
    std::vector<std::string> words;
    GKeyFile* file = g_key_file_new();
    if (g_key_file_load_from_file(file, entry.c_str(), G_KEY_FILE_NONE, nullptr)) {
        gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
        gchar** argv = nullptr;
        if (exec != nullptr && g_shell_parse_argv(exec, nullptr, &argv, nullptr)) {
            for (gchar** word = argv; *word != nullptr; ++word) {
                std::string text = *word;
                for (std::size_t at = text.find("%%"); at != std::string::npos;
                     at = text.find("%%", at + 1))
                    text.erase(at, 1);
                words.push_back(text);
            }
            g_strfreev(argv);
        }
        g_free(exec);
    }
    g_key_file_free(file);
    return words;
}

// Whether GLib, as a desktop's session starts the entries, takes the entry as one it can start:
// it looks for the program the Exec line names.
bool DesktopTakes(const fs::path& entry) {
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
    if (info == nullptr)
        return false;
    g_object_unref(info);
    return true;
}

// The entry starts the very almiko-cli that wrote it, whatever its path holds; a path no entry
// can carry (not UTF-8, a control character, a "%" that GLib looks for as "%%") is refused, and
// nothing is written.
TEST_F(AutostartTest, TheEntryRunsThisProgramOrNothingIsWritten) {
    WriteSampleFiles();
    const fs::path config = Folder() / "config";
    ScopedEnv xdg("XDG_CONFIG_HOME", config.string());
    const fs::path entry = config / "autostart" / "almiko-notify.desktop";
    for (const std::string folder :
         {"a\tb", "sis\u00e4 $x \"q\" 'y' `z` a\\b;&|<>~*?#()=", "tab\t \t"}) {
        const fs::path program = Folder() / folder / "almiko-cli";
        fs::create_directories(program.parent_path());
        Write(program.c_str(), "");
        fs::permissions(program, fs::perms::owner_all);
        const CliOutcome run = RunCliAs(program.string(), {"notify", "--autostart", "on"}, kClock);
        EXPECT_EQ(run.status, 0) << folder;
        EXPECT_EQ(run.err, "") << folder;
        EXPECT_EQ(ExecWords(entry),
                  (std::vector<std::string>{program.string(), "-d", Folder().string(), "notify",
                                            "--once"}))
            << ReadFile(entry);
        EXPECT_EQ(Validate(entry), 0);
        EXPECT_TRUE(DesktopTakes(entry)) << ReadFile(entry);
    }
    fs::remove(entry);
    for (const std::string folder : {"p\xe4", "a\nb", "a\x1b[2J", "a\x7f", "100%", "%u"}) {
        const std::string program = (Folder() / folder / "almiko-cli").string();
        const CliOutcome run = RunCliAs(program, {"notify", "--autostart", "on"}, kClock);
        EXPECT_EQ(run.status, 2) << folder;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with(
            "Ohjelman polkua ei voi kirjoittaa k\u00e4ynnistystiedostoon: " + Folder().string()))
            << run.err;
        EXPECT_FALSE(fs::exists(entry)) << folder;
    }
}

TEST_F(AutostartTest, WhereTheEntryGoes) {
    WriteSampleFiles();
    const fs::path home = Folder() / "home";
    ScopedEnv homeVariable("HOME", home.string());
    const fs::path inHome = home / ".config" / "autostart" / "almiko-notify.desktop";
    for (const std::optional<std::string>& xdg :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("relative/config")}) {
        ScopedEnv variable("XDG_CONFIG_HOME", xdg);
        EXPECT_EQ(RunWith({"notify", "--autostart", "on"}).status, 0) << xdg.value_or("unset");
        EXPECT_TRUE(fs::exists(inHome)) << xdg.value_or("unset");
        EXPECT_EQ(RunWith({"notify", "--autostart", "off"}).status, 0);
        EXPECT_FALSE(fs::exists(inHome));
    }
    // A file where the folder should be.
    const fs::path blocked = Folder() / "blocked";
    Write(blocked.c_str(), "");
    ScopedEnv variable("XDG_CONFIG_HOME", blocked.string());
    const CliOutcome run = RunWith({"notify", "--autostart", "on"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "almiko-cli notify: automaattista k\u00e4ynnistyst\u00e4 ei voitu tallentaa: " +
                  blocked.string() +
                  "/autostart/almiko-notify.desktop: " + platform::SystemErrorText(ENOTDIR) + "\n");
}

// What systemd-analyze verify says of the units in a folder: nothing, when they are right
// (it also checks that ExecStart names a program that is there).
std::string Verify(const fs::path& units) {
    const std::string report = (units / "verify.log").string();
    const std::string command = "cd '" + units.string() +
                                "' && /usr/bin/systemd-analyze verify --user ./almiko-notify.timer "
                                "./almiko-notify.service >'" +
                                report + "' 2>&1";
    const int status = std::system(command.c_str());
    std::string said = ReadFile(report);
    fs::remove(report);
    return status == 0 ? said : "status " + std::to_string(status) + ": " + said;
}

// Every file and link under a folder, by its path below it.
std::vector<std::string> FilesUnder(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         it != fs::recursive_directory_iterator(); ++it) {
        if (!it->is_directory() || it->is_symlink())
            found.push_back(fs::relative(it->path(), folder).string());
    }
    return found;
}

// With systemd's user instance: the entry, and a timer that runs the same command every day at
// the time given, catching up on a day the machine was off, enabled at once; off stops it and
// leaves nothing of either behind.
TEST_F(AutostartTest, TheTimerRunsTheReminderEveryDay) {
    WriteSampleFiles();
    UserInstanceRuns();
    const fs::path config = Folder() / "config";
    ScopedEnv xdg("XDG_CONFIG_HOME", config.string());
    const fs::path units = config / "systemd" / "user";
    // ExecStart's quoting read back by systemd itself: the program must be found at its path.
    const fs::path odd = Folder() / "ohjelma $HOME \u00e4";
    fs::create_directories(odd);
    fs::create_symlink(ALMIKO_CLI_BINARY, odd / "almiko-cli");
    const std::string program = (odd / "almiko-cli").string();
    // The arguments take every character a desktop entry can carry.
    const fs::path days = Folder() / "p\u00e4iv\u00e4t $x 100% \"q\" a\\b\tc";
    fs::create_directories(days);
    const struct {
        std::vector<std::string> at;
        std::string calendar;
    } cases[] = {
        {{}, "08:00"},
        {{"--at", "7:05"}, "07:05"},
        {{"--at=0:00"}, "00:00"},
        {{"--at", "23:59"}, "23:59"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"-d", days.string(), "notify", "--autostart", "on"};
        args.insert(args.end(), c.at.begin(), c.at.end());
        const CliOutcome on = RunCliAs(program, args, kClock);
        EXPECT_EQ(on.status, 0) << c.calendar << on.err;
        EXPECT_EQ(on.err, "");
        EXPECT_EQ(on.out,
                  "Almiko n\u00e4ytt\u00e4\u00e4 p\u00e4iv\u00e4n muistutuksen kirjauduttaessa: " +
                      (config / "autostart" / "almiko-notify.desktop").string() +
                      "\nAlmiko n\u00e4ytt\u00e4\u00e4 p\u00e4iv\u00e4n muistutuksen joka "
                      "p\u00e4iv\u00e4 kello " +
                      c.calendar + ": " + (units / "almiko-notify.timer").string() + "\n");
        EXPECT_EQ(ReadFile(units / "almiko-notify.timer"),
                  "[Unit]\n"
                  "Description=Almiko: p\u00e4iv\u00e4n muistutus joka p\u00e4iv\u00e4\n"
                  "\n"
                  "[Timer]\n"
                  "OnCalendar=*-*-* " +
                      c.calendar +
                      ":00\n"
                      "Persistent=true\n"
                      "\n"
                      "[Install]\n"
                      "WantedBy=timers.target\n");
        EXPECT_EQ(SystemctlCalls(),
                  "--user show-environment\n--user daemon-reload\n"
                  "--user enable --now almiko-notify.timer\n");
    }
    EXPECT_EQ(ReadFile(units / "almiko-notify.service"),
              "[Unit]\n"
              "Description=Almiko: p\u00e4iv\u00e4n muistutus\n"
              "\n"
              "[Service]\n"
              "Type=oneshot\n"
              "ExecStart=\"" +
                  Folder().string() + "/ohjelma $HOME \u00e4/almiko-cli\" \"-d\" \"" +
                  Folder().string() +
                  "/p\u00e4iv\u00e4t $$x 100%% \\\"q\\\" a\\\\b\\tc\" \"notify\" \"--once\"\n");
    EXPECT_EQ(Verify(units), "");
    EXPECT_EQ(ExecWords(config / "autostart" / "almiko-notify.desktop"),
              (std::vector<std::string>{program, "-d", days.string(), "notify", "--once"}));

    // The link that enabling made goes too, and off again is no failure.
    fs::create_directories(units / "timers.target.wants");
    fs::create_symlink(units / "almiko-notify.timer",
                       units / "timers.target.wants" / "almiko-notify.timer");
    const std::string offLine =
        "Almiko ei n\u00e4yt\u00e4 p\u00e4iv\u00e4n muistutusta kirjauduttaessa.\n";
    const std::string removed =
        "Poistettu kirjautumisen k\u00e4ynnistystiedosto: " +
        (config / "autostart" / "almiko-notify.desktop").string() +
        "\nPoistettu p\u00e4ivitt\u00e4inen ajastin: " + (units / "almiko-notify.timer").string() +
        "\n" + offLine;
    for (const std::string& expected : {removed, offLine}) {
        const CliOutcome off =
            RunCliAs(program, {"-d", days.string(), "notify", "--autostart", "off"}, kClock);
        EXPECT_EQ(off.status, 0) << off.err;
        EXPECT_EQ(off.out, expected);
        EXPECT_EQ(SystemctlCalls(),
                  "--user show-environment\n--user disable --now almiko-notify.timer\n"
                  "--user daemon-reload\n");
        EXPECT_EQ(FilesUnder(config), std::vector<std::string>());
    }
}

// A program whose path systemd cannot start (a quote, a backslash, a tab in it) is refused
// where the timer would run it, and nothing is written.
TEST_F(AutostartTest, AProgramTheTimerCannotStartIsRefused) {
    WriteSampleFiles();
    UserInstanceRuns();
    const fs::path config = Folder() / "config";
    ScopedEnv xdg("XDG_CONFIG_HOME", config.string());
    for (const std::string folder : {"a\"b", "a'b", "a\\b", "a\tb"}) {
        const std::string program = (Folder() / folder / "almiko-cli").string();
        const CliOutcome run = RunCliAs(program, {"notify", "--autostart", "on"}, kClock);
        EXPECT_EQ(run.status, 2) << folder;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "Ohjelman polkua ei voi kirjoittaa ajastimen palvelutiedostoon: " +
                               options::ArgumentForMessage(program) + "\n");
        EXPECT_EQ(FilesUnder(config), std::vector<std::string>()) << folder;
    }
}

// A timer that cannot be enabled is a failure, said on one line.
TEST_F(AutostartTest, ATimerThatCannotBeEnabled) {
    WriteSampleFiles();
    UserInstanceRuns();
    ScopedEnv xdg("XDG_CONFIG_HOME", (Folder() / "config").string());
    Write((Bin() / "systemctl").c_str(),
          "#!/bin/sh\necho \"$*\" >>\"${0%/*}/calls\"\n[ \"$2\" != enable ]\n");
    const CliOutcome on = RunWith({"notify", "--autostart", "on"});
    EXPECT_EQ(on.status, 1);
    EXPECT_EQ(on.err,
              "Ajastinta ei voitu ottaa k\u00e4ytt\u00f6\u00f6n: systemctl --user enable --now "
              "almiko-notify.timer ep\u00e4onnistui.\n");
}

TEST_F(AutostartTest, UsageErrors) {
    WriteSampleFiles();
    const struct {
        std::vector<std::string> args;
        std::string problem;
    } cases[] = {
        {{"notify", "--autostart", "yes"}, "--autostart on tai off, ei yes"},
        {{"notify", "--autostart"}, ""},  // the option's own message
        {{"today", "--autostart", "on"}, "--autostart kuuluu komennolle notify"},
        {{"notify", "extra"}, ""},
        {{"today", "--once"}, "--once kuuluu komennolle notify"},
        {{"clock", "--at", "8:00"}, "--at kuuluu komennolle notify"},
        {{"notify", "--at", "8:00"}, "--at kuuluu valitsimelle --autostart on"},
        {{"notify", "--autostart", "off", "--at", "8:00"},
         "--at kuuluu valitsimelle --autostart on"},
        {{"notify", "--autostart", "on", "--once"},
         "--once ei k\u00e4y yhteen valitsimen --autostart kanssa"},
    };
    for (const char* at : {"24:00", "8", "8:", "8:5", "08:60", "008:00", "-1:00", "+8:00", "8.00",
                           "", " 8:00", "8:00x", "\xe4:00"}) {
        const CliOutcome run = RunWith({"notify", "--autostart", "on", "--at", at});
        EXPECT_EQ(run.status, 2) << at;
        EXPECT_EQ(run.out, "") << at;
        EXPECT_EQ(run.err, "almiko-cli: --at ottaa kellonajan TT:MM (00:00\u201323:59), ei " +
                               cli::TerminalText(at) + "\nLis\u00e4tietoja: almiko-cli --help\n")
            << at;
    }
    for (const auto& c : cases) {
        const CliOutcome run = RunWith(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        if (!c.problem.empty()) {
            EXPECT_EQ(run.err,
                      "almiko-cli: " + c.problem + "\nLis\u00e4tietoja: almiko-cli --help\n");
        }
    }
}

}  // namespace
