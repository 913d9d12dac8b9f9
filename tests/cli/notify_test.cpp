// almiko-cli notify --autostart, in-process: the entry it writes and removes.
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "tests/cli/day_folder.h"
#include "tests/cli/run_cli.h"

namespace {

namespace fs = std::filesystem;

const almanac::FixedClock kClock({2026, 12, 24, 4}, {8, 0, 0});

CliOutcome RunWith(const std::vector<std::string>& args) {
    return RunCliAt(args, kClock);
}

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
        if (const char* old = std::getenv(name))
            old_ = old;
        Set(value);
    }
    ~ScopedEnv() { Set(old_); }

  private:
    void Set(const std::optional<std::string>& value) {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> old_;
};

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

class AutostartTest : public DayFolderTest {};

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
                  entry.string() + "\n");
    EXPECT_EQ(on.err, "");
    // The folder of now, so that the login reads the same day files.
    EXPECT_EQ(ReadFile(entry), Entry("almiko-cli -d " + Folder().string() + " notify"));
    EXPECT_EQ(std::system(("desktop-file-validate '" + entry.string() + "'").c_str()), 0);
    // Again: the entry is replaced, nothing else is left beside it.
    EXPECT_EQ(RunWith({"--autostart=on", "notify"}).status, 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator()),
              1);

    const std::string off =
        "Almiko ei n\u00e4yt\u00e4 p\u00e4iv\u00e4n muistutusta kirjauduttaessa.\n";
    for (int i = 0; i < 2; ++i) {  // off when already off is no failure
        const CliOutcome run = RunWith({"notify", "--autostart", "off"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, off);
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
    EXPECT_EQ(
        ReadFile(entry),
        Entry("almiko-cli -d \"" + Folder().string() +
              "/p\u00e4iv\u00e4 \\\\$HOME \\\\\"q\\\\\" \\\\`x\\\\` 100%% a\\\\\\\\b\" notify"));
    EXPECT_EQ(std::system(("desktop-file-validate '" + entry.string() + "'").c_str()), 0);
}

// A folder whose name no Exec line can hold (a control character, or bytes that are not UTF-8)
// is refused, and no entry is written.
TEST_F(AutostartTest, AFolderNameTheExecLineCannotHoldIsRefused) {
    const fs::path config = Folder() / "config";
    ScopedEnv xdg("XDG_CONFIG_HOME", config.string());
    const struct {
        std::string name;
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

// The entry starts the very almiko-cli that wrote it, whatever its path holds; a path no entry
// can carry (not UTF-8, a control character) is refused, and nothing is written.
TEST_F(AutostartTest, TheEntryRunsThisProgramOrNothingIsWritten) {
    WriteSampleFiles();
    const fs::path config = Folder() / "config";
    ScopedEnv xdg("XDG_CONFIG_HOME", config.string());
    const fs::path entry = config / "autostart" / "almiko-notify.desktop";
    for (const std::string folder : {"a\tb", "sis\u00e4 $x \"q\" 100% a\\b", "tab\t \t"}) {
        const std::string program = (Folder() / folder / "almiko-cli").string();
        const CliOutcome run = RunCliAs(program, {"notify", "--autostart", "on"}, kClock);
        EXPECT_EQ(run.status, 0) << folder;
        EXPECT_EQ(run.err, "") << folder;
        EXPECT_EQ(ExecWords(entry),
                  (std::vector<std::string>{program, "-d", Folder().string(), "notify"}))
            << ReadFile(entry);
        EXPECT_EQ(std::system(("desktop-file-validate '" + entry.string() + "'").c_str()), 0);
    }
    fs::remove(entry);
    for (const std::string folder : {"p\xe4", "a\nb", "a\x1b[2J", "a\x7f"}) {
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
    EXPECT_EQ(run.err, "Automaattista k\u00e4ynnistyst\u00e4 ei voitu tallentaa: " +
                           blocked.string() + "/autostart/almiko-notify.desktop\n");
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
    };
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
