/*
 * Tests the lookup and editing of INI-style settings, first on strings and then on real files.
 * Tables drive FindProfileValue and SetProfileValue, and each edit is read back through the
 * lookup, so the two have to agree on quoting and trimming. The fixture then points
 * XDG_CONFIG_HOME into a scratch directory, where the bare name almiko.ini is read and written
 * through the profile calls. Failure tests check the result together with what is left on disk.
 * Environment, signal handling and limits are process-wide, so changes to them must be undone
 * before another test runs.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "platform/system/profile.h"

namespace {

using namespace std::literals;

// The quotes keep an empty value, shown as "", apart from a missing key, shown as (none).
std::string Show(const std::optional<std::string>& value) {
    return value ? "\"" + *value + "\"" : "(none)";
}

struct Lookup {
    // A view and not a plain pointer, because one case has a NUL byte inside its text and a
    // pointer would lose the length beyond it.
    std::string_view content;
    const char* section;
    const char* key;
    // Empty optional means not found, which differs from a found empty value: "Editori=" gives "",
    // while "Editori" without the equals sign gives nothing.
    std::optional<std::string> expected;
};

// Names match without regard to case, and the first match wins. A section may occur more than
// once: in the case with [Editori], [Muu] and [editori], the first section has no key, the one in
// [Muu] does not count, and the search goes on to "later". Quotes are dropped only as a pair, so
// "half keeps its single one.
TEST(FindProfileValue, IniRules) {
    const Lookup cases[] = {
        {"[Editori]\nEditori=notepad.exe\n", "Editori", "Editori", "notepad.exe"},
        {"[EDITORI]\neditori=vi\n", "Editori", "Editori", "vi"},
        {"  [ Editori ]  \n \t Editori \t=  gedit --new-window \t\n", "Editori", "Editori",
         "gedit --new-window"},
        {"[Editori]\r\nEditori=kate\r\n", "Editori", "Editori", "kate"},
        {"\xEF\xBB\xBF[Editori]\nEditori=bom\n", "Editori", "Editori", "bom"},
        {"[Editori]\nEditori=\"  quoted  \"\n", "Editori", "Editori", "  quoted  "},
        {"[Editori]\nEditori=\"half\n", "Editori", "Editori", "\"half"},
        {"[Editori]\nEditori=a=b\n", "Editori", "Editori", "a=b"},
        {"[Editori]\nEditori=\n", "Editori", "Editori", ""},
        {"[Editori]\nEditori=last line", "Editori", "Editori", "last line"},
        {"[Editori]\nEditori=first\nEditori=second\n", "Editori", "Editori", "first"},
        {"[Editori]\n[Muu]\nEditori=x\n[editori]\nEditori=later\n", "Editori", "Editori", "later"},
        {"[Editori\nEditori=no bracket\n", "Editori", "Editori", "no bracket"},
        {"[Editori] ; comment\nEditori=x\n", "Editori", "Editori", "x"},
        {"[Editori]\n;Editori=commented\n", "Editori", "Editori", std::nullopt},
        {"[Editori]\nEditori\n", "Editori", "Editori", std::nullopt},
        {"Editori=before any section\n", "Editori", "Editori", std::nullopt},
        {"[Muu]\nEditori=elsewhere\n", "Editori", "Editori", std::nullopt},
        {"[Editori]\nToinen=x\n", "Editori", "Editori", std::nullopt},
        {"", "Editori", "Editori", std::nullopt},
        {"[Editori]\nEditori=vi\0rest"sv, "Editori", "Editori", "vi"},
        {"[P\xE4iv\xE4]\nK\xE4ytt\xE4j\xE4=\xC4\n", "P\xE4iv\xE4", "K\xE4ytt\xE4j\xE4", "\xC4"},
    };
    for (const Lookup& c : cases) {
        const auto got = platform::FindProfileValue(c.content, c.section, c.key);
        EXPECT_EQ(got, c.expected) << "content: " << c.content << "\nexpected " << Show(c.expected)
                                   << ", got " << Show(got);
    }
}

struct Edit {
    const char* content;
    const char* value;
    const char* expected;
};

// Every case sets Editori in [Editori].
TEST(SetProfileValue, ChangesOnlyTheKeysLine) {
    // An existing line keeps its indentation and the key's spelling but loses the blanks around
    // the equals sign and after the value: "  EDITORI =  vi " becomes "  EDITORI=gedit". Added
    // lines take the line ending the text already uses, and \n when it has none; a lone \r at the
    // very end counts as the start of \r\n.
    const Edit cases[] = {
        {"", "notepad.exe", "[Editori]\nEditori=notepad.exe\n"},
        // Other sections, comments, blank lines and odd spacing stay as they are.
        {"; Almikon asetukset\n[Muu]\nA = 1\n\n[editori]  \n; editori\n  EDITORI =  vi \n\n"
         "[Viimeinen]\nB=2",
         "gedit",
         "; Almikon asetukset\n[Muu]\nA = 1\n\n[editori]  \n; editori\n  EDITORI=gedit\n\n"
         "[Viimeinen]\nB=2"},
        {"[Editori]\r\nEditori=vi\r\n[Muu]\r\nX=1\r\n", "kate",
         "[Editori]\r\nEditori=kate\r\n[Muu]\r\nX=1\r\n"},
        {"[Editori]\nEditori=vi", "kate", "[Editori]\nEditori=kate"},
        // The key goes after the section's last line that is not blank.
        {"[Editori]\nMuu=1\n\n[Toinen]\n", "vi", "[Editori]\nMuu=1\nEditori=vi\n\n[Toinen]\n"},
        {"[Editori]\r\n\r\n[Toinen]\r\n", "vi", "[Editori]\r\nEditori=vi\r\n\r\n[Toinen]\r\n"},
        {"[Editori]", "vi", "[Editori]\nEditori=vi\n"},
        {"[Editori]\r", "vi", "[Editori]\r\nEditori=vi\r\n"},
        // A missing section is added at the end, after a blank line.
        {"[Muu]\r\nX=1\r\n", "vi", "[Muu]\r\nX=1\r\n\r\n[Editori]\r\nEditori=vi\r\n"},
        {"[Muu]\nX=1", "vi", "[Muu]\nX=1\n\n[Editori]\nEditori=vi\n"},
        {"[Muu]\nX=1\n\n", "vi", "[Muu]\nX=1\n\n[Editori]\nEditori=vi\n"},
        {"\xEF\xBB\xBF[Editori]\r\nEditori=vi\r\n", "kate",
         "\xEF\xBB\xBF[Editori]\r\nEditori=kate\r\n"},
        // Values that reading would change are quoted.
        {"", " lead", "[Editori]\nEditori=\" lead\"\n"},
        {"", "\"q\"", "[Editori]\nEditori=\"\"q\"\"\n"},
        {"", "", "[Editori]\nEditori=\n"},
    };
    for (const Edit& c : cases) {
        const auto got = platform::SetProfileValue(c.content, "Editori", "Editori", c.value);
        ASSERT_TRUE(got) << c.content;
        EXPECT_EQ(*got, c.expected) << "content:\n" << c.content << "\nvalue: " << c.value;
        // Reading strips one outer pair of quotes, so the value "q" is stored as ""q"" and comes
        // back with its own quotes intact.
        EXPECT_EQ(platform::FindProfileValue(*got, "Editori", "Editori"), c.value) << *got;
    }
}

// Each of these would be read differently from what was written: a ] closes the section name
// early, an = splits the key, a leading ; turns the line into a comment, and a line break ends the
// value. A blank section name would be trimmed to nothing.
TEST(SetProfileValue, RefusesWhatCouldNotBeReadBack) {
    struct Refused {
        const char* section;
        const char* key;
        const char* value;
    };
    const Refused cases[] = {
        {"", "k", "v"},    {" ", "k", "v"},      {"a]b", "k", "v"},   {"a\nb", "k", "v"},
        {"s", "", "v"},    {"s", "a=b", "v"},    {"s", "[k", "v"},    {"s", ";k", "v"},
        {"s", "k\r", "v"}, {"s", "k", "line\n"}, {"s", "k", "cr\rx"},
    };
    for (const Refused& c : cases) {
        EXPECT_FALSE(platform::SetProfileValue("[s]\nk=old\n", c.section, c.key, c.value))
            << "[" << c.section << "] " << c.key << "=" << c.value;
    }
}

// A scratch configuration directory for the whole-file tests.
class ProfileFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this has to be a writable array; afterwards it
        // holds the real path.
        char pattern[] = "/tmp/almiko-profile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        // Only named here, not created: the first-start test needs it to be missing, and tests
        // that put a file there call mkdir themselves.
        config_ = root_ + "/config";
        ASSERT_EQ(setenv("XDG_CONFIG_HOME", config_.c_str(), 1), 0);
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        const std::string command = "rm -rf '" + root_ + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }

    std::string Ini() const { return config_ + "/almiko.ini"; }

    static void WriteFile(const std::string& path, const std::string& content) {
        std::ofstream out(path, std::ios::binary);
        out << content;
        ASSERT_TRUE(out.good()) << path;
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }
    // Names starting with a dot are included, so a forgotten hidden temporary file shows up too. A
    // directory that cannot be opened gives an empty set.
    static std::set<std::string> Entries(const std::string& directory) {
        std::set<std::string> names;
        if (DIR* dir = opendir(directory.c_str())) {
            while (const dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..")
                    names.insert(name);
            }
            closedir(dir);
        }
        return names;
    }
    std::string Read(const char* defaultValue = "default") const {
        // Left uninitialised, so the call must write a terminated string in every case, also when
        // it falls back to the default.
        char buffer[80];
        GetPrivateProfileString("Editori", "Editori", defaultValue, buffer, sizeof buffer,
                                "almiko.ini");
        return buffer;
    }

    std::string root_;
    std::string config_;
};

TEST_F(ProfileFile, WhereABareNameLives) {
    EXPECT_EQ(platform::ProfilePath("almiko.ini"), config_ + "/almiko.ini");
    EXPECT_EQ(platform::ProfilePath("./almiko.ini"), "./almiko.ini");
    EXPECT_EQ(platform::ProfilePath("/etc/x.ini"), "/etc/x.ini");
    EXPECT_EQ(platform::ProfilePath(""), "");
    EXPECT_EQ(platform::ProfilePath(nullptr), "");

    const char* home = getenv("HOME");
    // Copied because a later setenv may invalidate the pointer from getenv; after this, home only
    // tells whether the variable was set at all.
    const std::string savedHome = home ? home : "";
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(platform::ProfilePath("almiko.ini"), "/home/someone/.config/almiko.ini");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(platform::ProfilePath("almiko.ini"), "/home/someone/.config/almiko.ini");
    if (home) {
        setenv("HOME", savedHome.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
}

TEST_F(ProfileFile, FirstStartCreatesDirectoryAndFile) {
    EXPECT_EQ(Read(""), "");
    ASSERT_TRUE(WritePrivateProfileString("Editori", "Editori", "notepad.exe", "almiko.ini"));
    EXPECT_EQ(ReadFile(Ini()), "[Editori]\nEditori=notepad.exe\n");
    struct stat info {};
    ASSERT_EQ(stat(config_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(Read(""), "notepad.exe");
    EXPECT_EQ(Entries(config_), std::set<std::string>{"almiko.ini"});
}

TEST_F(ProfileFile, ValueIsCutToTheBuffer) {
    ASSERT_EQ(mkdir(config_.c_str(), 0700), 0);
    const std::string value(100, 'x');
    WriteFile(Ini(), "[Editori]\nEditori=" + value + "\n");
    char buffer[80];
    // The filler makes a missing terminator visible. Of the 100 characters, 79 fit beside the NUL
    // in 80 bytes, and 79 is also the returned length. A default is cut the same way: "oletus" in
    // 4 bytes becomes "ole".
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GetPrivateProfileString("Editori", "Editori", "", buffer, 80, "almiko.ini"), 79);
    EXPECT_EQ(std::string(buffer), value.substr(0, 79));

    char tiny[1] = {'#'};
    EXPECT_EQ(GetPrivateProfileString("Editori", "Editori", "", tiny, 1, "almiko.ini"), 0);
    EXPECT_EQ(tiny[0], '\0');
    EXPECT_EQ(GetPrivateProfileString("Editori", "Puuttuu", "oletus", buffer, 4, "almiko.ini"), 3);
    EXPECT_STREQ(buffer, "ole");
    EXPECT_EQ(GetPrivateProfileString("Editori", "Puuttuu", nullptr, buffer, 80, "almiko.ini"), 0);
    EXPECT_STREQ(buffer, "");
    // The overload without a buffer has nothing to cut to and returns all 100 characters.
    EXPECT_EQ(GetPrivateProfileString(std::string_view("editori"), "EDITORI", "", "almiko.ini"),
              value);
}

TEST_F(ProfileFile, WriteKeepsTheRestOfAWindowsFile) {
    ASSERT_EQ(mkdir(config_.c_str(), 0700), 0);
    const std::string before =
        "; kirjoitettu Windowsissa\r\n[Muu]\r\nA=1\r\n\r\n[Editori]\r\nEditori=\r\n";
    WriteFile(Ini(), before);
    // 0640 differs from both the 0644 a new file gets under the usual umask and the 0600 of
    // mkstemp, so finding it again shows the mode was kept.
    ASSERT_EQ(chmod(Ini().c_str(), 0640), 0);
    ASSERT_TRUE(WritePrivateProfileString("Editori", "Editori", "notepad.exe", "almiko.ini"));
    EXPECT_EQ(ReadFile(Ini()),
              "; kirjoitettu Windowsissa\r\n[Muu]\r\nA=1\r\n\r\n[Editori]\r\n"
              "Editori=notepad.exe\r\n");
    struct stat info {};
    ASSERT_EQ(stat(Ini().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(config_), std::set<std::string>{"almiko.ini"});
}

TEST_F(ProfileFile, LinkedFileIsEditedWhereItLives) {
    ASSERT_EQ(mkdir(config_.c_str(), 0700), 0);
    const std::string target = root_ + "/dotfiles.ini";
    WriteFile(target, "[Editori]\nEditori=vi\n");
    ASSERT_EQ(symlink(target.c_str(), Ini().c_str()), 0);
    ASSERT_TRUE(WritePrivateProfileString("Editori", "Editori", "kate", "almiko.ini"));
    struct stat info {};
    // lstat looks at the link itself, where stat would follow it. Renaming a new file over the
    // link would leave a regular file here.
    ASSERT_EQ(lstat(Ini().c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(ReadFile(target), "[Editori]\nEditori=kate\n");
}

// Settings files that are not settings files: never hang, never crash, the default is used and
// nothing is destroyed.
TEST_F(ProfileFile, NotARegularFile) {
    ASSERT_EQ(mkdir(config_.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Ini().c_str(), 0700), 0);
    EXPECT_EQ(Read(), "default");
    EXPECT_FALSE(WritePrivateProfileString("Editori", "Editori", "vi", "almiko.ini"));
    struct stat info {};
    ASSERT_EQ(stat(Ini().c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));

    // rmdir works only on an empty directory, so this also proves that the refused write left
    // nothing inside.
    ASSERT_EQ(rmdir(Ini().c_str()), 0);
    // Opening a FIFO for reading normally blocks until a writer comes, so an ordinary open would
    // hang the test here.
    ASSERT_EQ(mkfifo(Ini().c_str(), 0600), 0);
    EXPECT_EQ(Read(), "default");
    EXPECT_FALSE(WritePrivateProfileString("Editori", "Editori", "vi", "almiko.ini"));
    ASSERT_EQ(stat(Ini().c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(ProfileFile, OversizedFileIsNeitherReadNorTruncated) {
    ASSERT_EQ(mkdir(config_.c_str(), 0700), 0);
    std::string big = "[Editori]\nEditori=vi\n";
    // One byte over the limit, with a valid entry at the front. A reader that merely stopped at
    // the limit would still find "vi", so getting the default shows that the whole file is
    // refused.
    big.resize(platform::kMaxProfileBytes + 1, ';');
    WriteFile(Ini(), big);
    EXPECT_EQ(Read(), "default");
    EXPECT_FALSE(WritePrivateProfileString("Editori", "Editori", "kate", "almiko.ini"));
    EXPECT_EQ(ReadFile(Ini()), big);
}

TEST_F(ProfileFile, BinaryFileGivesTheDefaultAndKeepsItsBytes) {
    ASSERT_EQ(mkdir(config_.c_str(), 0700), 0);
    std::string binary;
    // 167 is odd, so every run of 256 steps yields each byte value once, among them NUL, CR and
    // LF; 4096 bytes make 16 such rounds.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 167 + 13) % 256);
    WriteFile(Ini(), binary);
    EXPECT_EQ(Read(), "default");
    ASSERT_TRUE(WritePrivateProfileString("Editori", "Editori", "vi", "almiko.ini"));
    const std::string after = ReadFile(Ini());
    // The new section is appended, so the old bytes must remain as an unchanged prefix.
    EXPECT_EQ(after.substr(0, binary.size()), binary);
    EXPECT_EQ(Read(), "vi");
}

TEST_F(ProfileFile, UnwritableConfigurationDirectory) {
    // A configuration "directory" below a regular file cannot be created, even by root.
    const std::string blocker = root_ + "/not-a-directory";
    WriteFile(blocker, "keep me");
    setenv("XDG_CONFIG_HOME", (blocker + "/config").c_str(), 1);
    EXPECT_EQ(Read(), "default");
    EXPECT_FALSE(WritePrivateProfileString("Editori", "Editori", "vi", "almiko.ini"));
    EXPECT_EQ(ReadFile(blocker), "keep me");
    EXPECT_FALSE(
        WritePrivateProfileString("Editori", "Editori", "vi", "/proc/almiko-test/almiko.ini"));
}

TEST_F(ProfileFile, ReadOnlyFileOrDirectoryIsLeftAlone) {
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    ASSERT_EQ(mkdir(config_.c_str(), 0700), 0);
    WriteFile(Ini(), "[Editori]\nEditori=vi\n");
    // The directory is still writable, so replacing the file by a rename would succeed. The
    // refusal shows that the file's own permission counts as well.
    ASSERT_EQ(chmod(Ini().c_str(), 0444), 0);
    EXPECT_FALSE(WritePrivateProfileString("Editori", "Editori", "kate", "almiko.ini"));
    EXPECT_EQ(ReadFile(Ini()), "[Editori]\nEditori=vi\n");
    ASSERT_EQ(chmod(Ini().c_str(), 0644), 0);
    // Now the other way round: the file is writable, and overwriting it in place would work, but
    // no new file can be made beside it.
    ASSERT_EQ(chmod(config_.c_str(), 0500), 0);
    EXPECT_FALSE(WritePrivateProfileString("Editori", "Editori", "kate", "almiko.ini"));
    EXPECT_EQ(ReadFile(Ini()), "[Editori]\nEditori=vi\n");
    // Without write permission on the directory, TearDown could not remove the file in it.
    ASSERT_EQ(chmod(config_.c_str(), 0700), 0);
}

// A full disk, played by a file size limit: the write fails, the old file stays whole and no
// temporary file is left.
TEST_F(ProfileFile, FailedWriteLeavesTheOldFile) {
    ASSERT_EQ(mkdir(config_.c_str(), 0700), 0);
    const std::string before = "[Editori]\nEditori=vi\n";
    WriteFile(Ini(), before);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // The new text would be 47 bytes, 10 for the section line and 37 for the key's line, so
    // writing it must fail partway. Only the soft limit is lowered, because an unprivileged
    // process may raise that again up to the hard limit.
    small.rlim_cur = 16;
    // The default action of SIGXFSZ ends the process; when it is ignored, the write returns an
    // error instead.
    const auto savedSignal = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WritePrivateProfileString("Editori", "Editori",
                                                   "a-much-longer-editor-command", "almiko.ini");
    // Limit and signal go back before any check, since the checks may themselves write output to a
    // file.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, savedSignal);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile(Ini()), before);
    EXPECT_EQ(Entries(config_), std::set<std::string>{"almiko.ini"});
}

}  // namespace
