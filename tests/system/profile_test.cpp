#include "system/profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "files/test_seams.h"

namespace {

using namespace std::literals;

std::string Show(const std::optional<std::string>& value) {
    return value ? "\"" + *value + "\"" : "(none)";
}

struct Lookup {
    std::string_view content;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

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
        {"[Editori]\nEditori=\"\"\n", "Editori", "Editori", ""},
        {"[Editori]\nEditori=\"\n", "Editori", "Editori", "\""},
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
        // A key that is there twice: the first, which reading finds, is the one set.
        {"[Editori]\nEditori=first\nEditori=second\n", "vi",
         "[Editori]\nEditori=vi\nEditori=second\n"},
        {"[Editori]\nA=1\n[Muu]\nEditori=other\n[editori]\nEditori=later\nEditori=last\n", "vi",
         "[Editori]\nA=1\n[Muu]\nEditori=other\n[editori]\nEditori=vi\nEditori=last\n"},
        // Values that reading would change are quoted.
        {"", " lead", "[Editori]\nEditori=\" lead\"\n"},
        {"", "trail ", "[Editori]\nEditori=\"trail \"\n"},
        {"", "\tboth\t", "[Editori]\nEditori=\"\tboth\t\"\n"},
        {"", " ", "[Editori]\nEditori=\" \"\n"},
        {"", "in side", "[Editori]\nEditori=in side\n"},
        {"", "\"q\"", "[Editori]\nEditori=\"\"q\"\"\n"},
        {"", "", "[Editori]\nEditori=\n"},
    };
    for (const Edit& c : cases) {
        const auto got = platform::SetProfileValue(c.content, "Editori", "Editori", c.value);
        ASSERT_TRUE(got) << c.content;
        EXPECT_EQ(*got, c.expected) << "content:\n" << c.content << "\nvalue: " << c.value;
        EXPECT_EQ(platform::FindProfileValue(*got, "Editori", "Editori"), c.value) << *got;
    }
}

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
        char pattern[] = "/tmp/almiko-profile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        config_ = root_ + "/config";
        ASSERT_EQ(setenv("XDG_CONFIG_HOME", config_.c_str(), 1), 0);
        const char* home = getenv("HOME");
        home_ = home ? std::optional<std::string>(home) : std::nullopt;
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        if (home_)
            setenv("HOME", home_->c_str(), 1);
        else
            unsetenv("HOME");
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
        char buffer[80];
        GetPrivateProfileString("Editori", "Editori", defaultValue, buffer, sizeof buffer,
                                "almiko.ini");
        return buffer;
    }

    static bool Write(const char* value, const char* key = "Editori") {
        return WritePrivateProfileString("Editori", key, value, "almiko.ini");
    }

    // Writes value in a child process that stops itself (SIGSTOP) at the named steps of the
    // write (a list separated by commas). At each stop atStop is called with the stop's number and
    // step order while the child waits; it returns false to kill the child there. Gives the
    // child's result: 0 written, 1 not written, -1 killed.
    static int WriteInChild(const char* steps, const char* value,
                            const std::function<bool(int)>& atStop) {
        const pid_t child = fork();
        if (child == 0) {
            // A lock the test holds must not be held by this copy of its descriptor too.
            close_range(3, ~0U, 0);
            files::testing::SetStepHookForTesting([steps](std::string_view step) {
                for (std::string_view list = steps; !list.empty();) {
                    const std::size_t comma = std::min(list.find(','), list.size());
                    if (list.substr(0, comma) == step) {
                        raise(SIGSTOP);
                        return;
                    }
                    list.remove_prefix(std::min(comma + 1, list.size()));
                }
            });
            _exit(Write(value) ? 0 : 1);
        }
        for (int stops = 0;; ++stops) {
            int status = 0;
            if (waitpid(child, &status, WUNTRACED) != child) {
                ADD_FAILURE() << "waitpid";
                return -2;
            }
            if (WIFEXITED(status))
                return WEXITSTATUS(status);
            if (!WIFSTOPPED(status)) {
                ADD_FAILURE() << "the writer died, status " << status;
                return -2;
            }
            if (!atStop(stops)) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                return -1;
            }
            kill(child, SIGCONT);
        }
    }

    // Runs body as on a file system with O_TMPFILE and as on one without, where every
    // temporary file has a name.
    static void ForEachWayOfTemporaryFiles(const std::function<void(bool named)>& body) {
        for (const bool named : {false, true}) {
            files::testing::UseNamedTemporariesForTesting(named);
            body(named);
        }
        files::testing::UseNamedTemporariesForTesting(false);
    }

    // The settings file holds `content` (nullptr: there is none).
    void StartWith(const char* content) const {
        unlink(Ini().c_str());
        if (content != nullptr)
            WriteFile(Ini(), content);
    }

    static void Append(const std::string& path, const std::string& text) {
        const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);
    }

    // The number of a process that has ended.
    static pid_t GoneProcess() {
        const pid_t child = fork();
        if (child == 0)
            _exit(0);
        waitpid(child, nullptr, 0);
        return child;
    }

    std::string root_;
    std::string config_;
    std::optional<std::string> home_;
};

TEST_F(ProfileFile, WhereABareNameLives) {
    EXPECT_EQ(platform::ProfilePath("almiko.ini"), config_ + "/almiko.ini");
    EXPECT_EQ(platform::ProfilePath("./almiko.ini"), "./almiko.ini");
    EXPECT_EQ(platform::ProfilePath("/etc/x.ini"), "/etc/x.ini");
    EXPECT_EQ(platform::ProfilePath(""), "");
    EXPECT_EQ(platform::ProfilePath(nullptr), "");

    const char* home = getenv("HOME");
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

// A new file gets 0666 less the umask, as any program's new file does.
TEST_F(ProfileFile, NewFileMode) {
    const mode_t previous = umask(0);
    for (const mode_t mask : {0000, 0022, 0077, 0027}) {
        SCOPED_TRACE(mask);
        StartWith(nullptr);
        umask(mask);
        ASSERT_TRUE(Write("vi"));
        umask(0);
        struct stat info {};
        ASSERT_EQ(stat(Ini().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask);
    }
    umask(previous);
}

// A value with blanks at its ends, or quotes, is read back from the file exactly as written,
// whether it was added or replaced a value.
TEST_F(ProfileFile, ValuesReadBackAsWritten) {
    ASSERT_EQ(mkdir(config_.c_str(), 0700), 0);
    for (const char* before : {"", "[Editori]\r\nEditori=vi\r\n"}) {
        for (const char* value :
             {" lead", "trail ", "\tboth ", " ", "\"quoted\"", "\"\"", "a \"b\" c"}) {
            SCOPED_TRACE(std::string(before) + "|" + value + "|");
            StartWith(before);
            ASSERT_TRUE(Write(value));
            EXPECT_EQ(Read(), value);
            EXPECT_EQ(GetPrivateProfileString("Editori", "Editori", "", "almiko.ini"), value);
        }
    }
}

TEST_F(ProfileFile, ValueIsCutToTheBuffer) {
    ASSERT_EQ(mkdir(config_.c_str(), 0700), 0);
    const std::string value(100, 'x');
    WriteFile(Ini(), "[Editori]\nEditori=" + value + "\n");
    char buffer[80];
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
    EXPECT_EQ(GetPrivateProfileString(std::string_view("editori"), "EDITORI", "", "almiko.ini"),
              value);
}

TEST_F(ProfileFile, WriteKeepsTheRestOfAWindowsFile) {
    ASSERT_EQ(mkdir(config_.c_str(), 0700), 0);
    const std::string before =
        "; kirjoitettu Windowsissa\r\n[Muu]\r\nA=1\r\n\r\n[Editori]\r\nEditori=\r\n";
    WriteFile(Ini(), before);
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

    ASSERT_EQ(rmdir(Ini().c_str()), 0);
    ASSERT_EQ(mkfifo(Ini().c_str(), 0600), 0);
    EXPECT_EQ(Read(), "default");
    EXPECT_FALSE(WritePrivateProfileString("Editori", "Editori", "vi", "almiko.ini"));
    ASSERT_EQ(stat(Ini().c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(ProfileFile, BinaryFileGivesTheDefaultAndKeepsItsBytes) {
    ASSERT_EQ(mkdir(config_.c_str(), 0700), 0);
    std::string binary;
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 167 + 13) % 256);
    WriteFile(Ini(), binary);
    EXPECT_EQ(Read(), "default");
    ASSERT_TRUE(WritePrivateProfileString("Editori", "Editori", "vi", "almiko.ini"));
    const std::string after = ReadFile(Ini());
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
    ASSERT_EQ(chmod(Ini().c_str(), 0444), 0);
    EXPECT_FALSE(WritePrivateProfileString("Editori", "Editori", "kate", "almiko.ini"));
    EXPECT_EQ(ReadFile(Ini()), "[Editori]\nEditori=vi\n");
    ASSERT_EQ(chmod(Ini().c_str(), 0644), 0);
    ASSERT_EQ(chmod(config_.c_str(), 0500), 0);
    EXPECT_FALSE(WritePrivateProfileString("Editori", "Editori", "kate", "almiko.ini"));
    EXPECT_EQ(ReadFile(Ini()), "[Editori]\nEditori=vi\n");
    ASSERT_EQ(chmod(config_.c_str(), 0700), 0);
}

// A file over the size limit is still read from its first part, as far as its lines are whole,
// and never written; no write makes a file grow past the limit.
TEST_F(ProfileFile, SizeLimit) {
    // The documented figure, not the code's constant, so that the limit cannot move unseen.
    constexpr std::size_t kMax = std::size_t{1} << 20;
    static_assert(kMax == platform::kMaxProfileBytes);
    // One comment line that brings `head` + filler + `tail` to `size` bytes.
    const auto file = [](const std::string& head, const std::string& tail, std::size_t size) {
        const std::size_t filler = size - head.size() - tail.size();
        return head + ";" + std::string(filler - 2, 'x') + "\n" + tail;
    };
    struct Case {
        const char* name;
        std::string content;
        const char* read;   // the value read
        const char* value;  // then written
        bool written;
    };
    const Case cases[] = {
        {"at the limit", file("[Editori]\nEditori=vi\n", "", kMax), "vi", "ed", true},
        {"one byte over", file("[Editori]\nEditori=vi\n", "", kMax + 1), "vi", "ed", false},
        {"far over", file("[Editori]\nEditori=vi\n", "", 3 * kMax), "vi", "ed", false},
        {"key line ends at the limit", file("[Editori]\n", "Editori=vi\n", kMax) + "more\n", "vi",
         "ed", false},
        {"key line cut by the limit", file("[Editori]\n", "Editori=vi\n", kMax + 1), "default",
         "ed", false},
        {"growing to the limit", file("[Editori]\nEditori=\n", "", kMax - 2), "", "ed", true},
        {"growing past the limit", file("[Editori]\nEditori=\n", "", kMax - 1), "", "ed", false},
        {"an addition past the limit", file("[Editori]\n", "", kMax - 10), "default", "ed", false},
    };
    ASSERT_EQ(mkdir(config_.c_str(), 0700), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Ini(), c.content);
        EXPECT_EQ(Read(), c.read);
        EXPECT_EQ(Write(c.value), c.written);
        if (c.written) {
            EXPECT_EQ(Read(), c.value);
            EXPECT_LE(ReadFile(Ini()).size(), kMax);
        } else {
            EXPECT_TRUE(ReadFile(Ini()) == c.content);
        }
        EXPECT_EQ(Entries(config_), std::set<std::string>{"almiko.ini"});
    }
}

// UTF-16 with its byte order mark, from text in ASCII and the few letters used here.
std::string Utf16(std::u16string_view text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// A UTF-16 settings file is read when it decodes, and never gets 8-bit lines.
TEST_F(ProfileFile, Utf16File) {
    struct Case {
        const char* name;
        std::string content;
        std::string read;
    };
    const Case cases[] = {
        {"little-endian", Utf16(u"[Editori]\r\nEditori=vi\r\n", false), "vi"},
        {"big-endian", Utf16(u"[Editori]\r\nEditori=vi\r\n", true), "vi"},
        {"letters beyond ASCII", Utf16(u"[Editori]\nEditori=p\u00E4\u20AC\n", false),
         "p\xC3\xA4\xE2\x82\xAC"},
        {"three UTF-8 bytes for each letter",
         Utf16(u";" + std::u16string(40, u'\u20AC') + u"\n[Editori]\nEditori=" +
                   std::u16string(20, u'\u20AC') + u"\n",
               false),
         [] {
             std::string euros;
             for (int i = 0; i < 20; ++i) euros += "\xE2\x82\xAC";
             return euros;
         }()},
        {"a surrogate pair", Utf16(u"[Editori]\nEditori=\U0001F600\n", false), "\xF0\x9F\x98\x80"},
        {"no key", Utf16(u"[Muu]\r\nA=1\r\n", false), "default"},
        {"an empty value", Utf16(u"[Editori]\r\nEditori=\r\n", false), ""},
        {"only the mark", Utf16(u"", true), "default"},
        {"a lone surrogate", Utf16(u"[Editori]\nEditori=vi\n\xD800", false), "default"},
        {"an odd byte at the end", Utf16(u"[Editori]\nEditori=vi\n", false) + "x", "default"},
        {"over the limit",
         Utf16(u"[Editori]\nEditori=vi\n;" + std::u16string(platform::kMaxProfileBytes / 2, u'x') +
                   u"\n",
               false),
         "vi"},
        {"cut inside a surrogate pair",
         Utf16(u"[Editori]\nEditori=vi\n;" +
                   std::u16string(platform::kMaxProfileBytes / 2 - 24, u'x') + u"\U0001F600\n",
               false),
         "vi"},
    };
    ASSERT_EQ(mkdir(config_.c_str(), 0700), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Ini(), c.content);
        EXPECT_EQ(Read(), c.read);
        EXPECT_FALSE(Write("notepad.exe"));
        EXPECT_FALSE(Write("notepad.exe", "Muu"));
        EXPECT_TRUE(ReadFile(Ini()) == c.content);
    }
}

// A settings file that is a link is followed only to a regular file of the user running the
// program inside the user's home folder, and is then edited where it lives, so that the link
// stays a link. Whoever runs the program, a link out of the home (root's almiko.ini leading to
// /etc/passwd) is neither read nor written.
TEST_F(ProfileFile, LinkedFile) {
    constexpr uid_t kOtherUser = 65534;
    struct Case {
        const char* name;
        const char* target;   // what the link leads to, below the home folder (or beside it)
        const char* content;  // of the target; nullptr: none
        bool otherOwner;
        bool viaSecondLink;
        const char* read;
        bool written;
        const char* after;  // the target's content afterwards
        bool outsideHome = false;
    };
    const Case cases[] = {
        {"own file", "dotfiles.ini", "[Editori]\nEditori=vi\n", false, false, "vi", true,
         "[Editori]\nEditori=kate\n"},
        {"own file outside the home", "dotfiles.ini", "[Editori]\nEditori=vi\n", false, false,
         "default", false, "[Editori]\nEditori=vi\n", true},
        {"own file outside the home, key added", "dotfiles.ini", "[Muu]\n", false, false, "default",
         false, "[Muu]\n", true},
        {"outside the home through a link inside it", "dotfiles.ini", "[Editori]\nEditori=vi\n",
         false, true, "default", false, "[Editori]\nEditori=vi\n", true},
        {"own file, key added", "dotfiles.ini", "[Editori]\n", false, false, "default", true,
         "[Editori]\nEditori=kate\n"},
        {"own file through a second link", "dotfiles.ini", "[Editori]\nEditori=vi\n", false, true,
         "vi", true, "[Editori]\nEditori=kate\n"},
        {"another user's file", "shared.ini", "[Editori]\nEditori=vi\n", true, false, "default",
         false, "[Editori]\nEditori=vi\n"},
        {"another user's file through a second link", "shared.ini", "[Editori]\nEditori=vi\n", true,
         true, "default", false, "[Editori]\nEditori=vi\n"},
        {"dangling", "missing.ini", nullptr, false, false, "default", false, nullptr},
        {"a directory", "folder", nullptr, false, false, "default", false, nullptr},
    };
    ASSERT_EQ(mkdir(config_.c_str(), 0700), 0);
    const std::string home = root_ + "/home";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    // The home named as a user may have it, through a link and with a slash at its end.
    ASSERT_EQ(symlink(home.c_str(), (root_ + "/home-link").c_str()), 0);
    ASSERT_EQ(setenv("HOME", (root_ + "/home-link/").c_str(), 1), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherOwner && geteuid() != 0) {
            std::cout << "skipped without root (chown): " << c.name << "\n";
            continue;
        }
        // Beside the home: a folder whose name starts as the home's does.
        const std::string outside = root_ + "/home-other";
        mkdir(outside.c_str(), 0700);
        const std::string target = (c.outsideHome ? outside : home) + "/" + c.target;
        std::filesystem::remove_all(target);
        if (c.content) {
            WriteFile(target, c.content);
            ASSERT_EQ(chmod(target.c_str(), 0666), 0);
            if (c.otherOwner) {
                ASSERT_EQ(chown(target.c_str(), kOtherUser, kOtherUser), 0);
            }
        } else if (std::string_view(c.target) == "folder") {
            ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
        }
        std::string first = target;
        if (c.viaSecondLink) {
            first = home + "/second-link";
            unlink(first.c_str());
            ASSERT_EQ(symlink(target.c_str(), first.c_str()), 0);
        }
        unlink(Ini().c_str());
        ASSERT_EQ(symlink(first.c_str(), Ini().c_str()), 0);

        EXPECT_EQ(Read(), c.read);
        EXPECT_EQ(Write("kate"), c.written);
        struct stat info {};
        ASSERT_EQ(lstat(Ini().c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode));
        if (c.after) {
            EXPECT_EQ(ReadFile(target), c.after);
            ASSERT_EQ(stat(target.c_str(), &info), 0);
            EXPECT_EQ(info.st_uid, c.otherOwner ? kOtherUser : geteuid());
        } else {
            EXPECT_TRUE(stat(target.c_str(), &info) != 0 || S_ISDIR(info.st_mode));
        }
        EXPECT_EQ(Entries(config_), std::set<std::string>{"almiko.ini"});
    }
}

// A full disk, played by a file size limit: the write fails, the old file stays whole and no
// temporary file is left, whether the file was to be replaced or added to.
TEST_F(ProfileFile, FailedWriteLeavesTheOldFile) {
    ASSERT_EQ(mkdir(config_.c_str(), 0700), 0);
    for (const char* before : {"[Editori]\nEditori=vi\n", "[Muu]\nA=1\n"}) {
        SCOPED_TRACE(before);
        WriteFile(Ini(), before);
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 16;
        const auto savedSignal = signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool written = Write("a-much-longer-editor-command");
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, savedSignal);
        EXPECT_FALSE(written);
        EXPECT_EQ(ReadFile(Ini()), before);
        EXPECT_EQ(Entries(config_), std::set<std::string>{"almiko.ini"});
    }
}

// A writer killed at any step leaves the file wholly old or wholly new, and what it leaves
// beside the file is gone after the next write.
TEST_F(ProfileFile, KilledWriteLeavesNothingBehind) {
    struct Case {
        const char* step;
        const char* before;  // nullptr: no file
    };
    const Case cases[] = {
        {"written", nullptr},
        {"append", "[Muu]\nA=1\n"},
        {"written", "[Editori]\nEditori=\n[Muu]\n"},
        {"named", "[Editori]\nEditori=\n[Muu]\n"},
        {"checked", "[Editori]\nEditori=\n[Muu]\n"},
        {"replaced", "[Editori]\nEditori=\n[Muu]\n"},
    };
    ASSERT_EQ(mkdir(config_.c_str(), 0700), 0);
    ForEachWayOfTemporaryFiles([&](bool named) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(named ? "named, " : "") + std::string(c.step) + " " +
                         (c.before ? c.before : "(no file)"));
            StartWith(c.before);
            const std::string expected =
                *platform::SetProfileValue(c.before ? c.before : "", "Editori", "Editori", "vi");
            int stops = 0;
            EXPECT_EQ(WriteInChild(c.step, "vi", [&](int) { return ++stops, false; }), -1);
            EXPECT_EQ(stops, 1);
            const std::string after = ReadFile(Ini());
            EXPECT_TRUE(after == (c.before ? c.before : "") || after == expected) << after;

            EXPECT_TRUE(Write("vi"));
            EXPECT_EQ(ReadFile(Ini()), expected);
            EXPECT_EQ(Entries(config_), std::set<std::string>{"almiko.ini"});
        }
    });
}

// What a writer killed during its replace left beside the file goes when the program starts
// again, though nothing is written then.
TEST_F(ProfileFile, LeftoversOfAKilledWriterGoAtTheNextStart) {
    ASSERT_EQ(mkdir(config_.c_str(), 0700), 0);
    files::testing::UseNamedTemporariesForTesting(true);
    StartWith("[Editori]\nEditori=vi\n[Muu]\n");
    EXPECT_EQ(WriteInChild("written", "kate", [](int) { return false; }), -1);
    files::testing::UseNamedTemporariesForTesting(false);
    const std::set<std::string> left = Entries(config_);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_TRUE(left.begin()->starts_with(".almiko.ini.tmp-")) << *left.begin();

    platform::RemoveProfileLeftovers("almiko.ini");
    EXPECT_EQ(Entries(config_), std::set<std::string>{"almiko.ini"});
    EXPECT_EQ(ReadFile(Ini()), "[Editori]\nEditori=vi\n[Muu]\n");
    // With no file at all, what a killed first write left goes too.
    unlink(Ini().c_str());
    const std::string leftover = config_ + "/.almiko.ini.tmp-" + std::to_string(GoneProcess());
    WriteFile(leftover, "[Editori]\n");
    platform::RemoveProfileLeftovers("almiko.ini");
    EXPECT_EQ(Entries(config_), std::set<std::string>{});
}

// Only what a killed write of this program left is removed: its pattern of name, a regular
// file of the user, a process that is gone.
TEST_F(ProfileFile, OnlyStaleTemporaryFilesAreRemoved) {
    const pid_t gone = GoneProcess();
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t alive = fork();
    if (alive == 0) {
        char byte;
        close(pipeFds[1]);
        (void)!read(pipeFds[0], &byte, 1);
        _exit(0);
    }
    close(pipeFds[0]);
    const std::string dead = std::to_string(gone), living = std::to_string(alive);

    ASSERT_EQ(mkdir(config_.c_str(), 0700), 0);
    WriteFile(Ini(), "[Muu]\n");
    const std::vector<std::string> removed = {".almiko.ini.tmp-" + dead};
    const std::vector<std::string> kept = {".almiko.ini.tmp-" + living,
                                           ".almiko.ini.tmp-" + dead + "-",
                                           ".almiko.ini.tmp-",
                                           ".almiko.ini.tmp-" + dead + "-0",
                                           ".almiko.ini.tmp-" + dead + "x",
                                           ".almiko.ini.tmp--" + dead,
                                           ".other.ini.tmp-" + dead,
                                           "almiko.ini.tmp-" + dead,
                                           ".almiko.ini.tmp-" + dead + ".bak",
                                           ".almiko.ini.tmp-0"};
    for (const auto& name : removed) WriteFile(config_ + "/" + name, "x");
    for (const auto& name : kept) WriteFile(config_ + "/" + name, "x");
    // Names of processes gone that are no regular files of the user's stay too.
    const std::string link = ".almiko.ini.tmp-" + std::to_string(GoneProcess());
    ASSERT_EQ(symlink((root_ + "/elsewhere").c_str(), (config_ + "/" + link).c_str()), 0);
    const std::string folder = ".almiko.ini.tmp-" + std::to_string(GoneProcess());
    ASSERT_EQ(mkdir((config_ + "/" + folder).c_str(), 0700), 0);
    std::set<std::string> expected(kept.begin(), kept.end());
    expected.insert({"almiko.ini", link, folder});
    if (geteuid() == 0) {
        const std::string foreign = ".almiko.ini.tmp-" + std::to_string(GoneProcess());
        WriteFile(config_ + "/" + foreign, "x");
        ASSERT_EQ(chown((config_ + "/" + foreign).c_str(), 65534, 65534), 0);
        expected.insert(foreign);
    }

    EXPECT_TRUE(Write("vi"));
    EXPECT_EQ(Entries(config_), expected);
    close(pipeFds[1]);
    waitpid(alive, nullptr, 0);
}

// Another program that changes the file while a write is under way: its change is kept, since
// the write reads the file again and starts over; a file that keeps changing is left as it is.
TEST_F(ProfileFile, ChangesDuringTheWriteAreKept) {
    struct Case {
        const char* steps;
        const char* before;
        int changes;  // at this many stops a section is added; -1: at every stop
        int result;
        std::optional<std::string> value;  // read afterwards
    };
    const Case cases[] = {
        {"written", "[Editori]\nEditori=\n[Muu]\n", 1, 0, "vi"},
        {"named", "[Editori]\nEditori=\n[Muu]\n", 1, 0, "vi"},
        {"named", "[Editori]\nEditori=\n[Muu]\n", 3, 0, "vi"},
        {"named", "[Editori]\nEditori=\n[Muu]\n", -1, 1, ""},
        {"append", "[Muu]\n[Editori]\n", 1, 0, "vi"},
        // The added section makes the key's place no longer the end of the file.
        {"append,written", "[Muu]\n[Editori]\n", -1, 1, std::nullopt},
        {"written", nullptr, 1, 0, "vi"},
    };
    ASSERT_EQ(mkdir(config_.c_str(), 0700), 0);
    ForEachWayOfTemporaryFiles([&](bool named) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(named ? "named, " : "") + std::string(c.steps) + " " +
                         (c.before ? c.before : "(no file)") + " " + std::to_string(c.changes));
            StartWith(c.before);
            std::string lines;
            int stops = 0;
            const int result = WriteInChild(c.steps, "vi", [&](int stop) {
                ++stops;
                if (c.changes < 0 || stop < c.changes) {
                    // A new section: a key added after it would land in the wrong place.
                    const std::string line = "[Toinen" + std::to_string(stop) + "]\nB=1\n";
                    if (c.before) {
                        Append(Ini(), line);
                    } else {
                        WriteFile(Ini(), line);
                    }
                    lines += line;
                }
                return true;
            });
            EXPECT_EQ(result, c.result);
            // Five attempts, then the write gives up.
            if (c.changes < 0) {
                EXPECT_EQ(stops, 5);
            }
            const std::string after = ReadFile(Ini());
            EXPECT_NE(after.find(lines), std::string::npos) << after;
            EXPECT_EQ(platform::FindProfileValue(after, "Editori", "Editori"), c.value) << after;
            EXPECT_EQ(Entries(config_), std::set<std::string>{"almiko.ini"});
        }
    });
}

// A program that saves the file by renaming a new one over it (an editor, sed -i) while a write
// waits to add or replace: the write notices that its file is no longer the one at the path,
// starts over from the new file and reports its success only then. (A program that appends to
// the old file after the last check loses its addition, as with every settings store.)
TEST_F(ProfileFile, FileReplacedByRenameDuringTheWrite) {
    struct Case {
        const char* step;
        const char* before;
        const char* saved;  // what the other program saves
        const char* after;
    };
    const Case cases[] = {
        {"append", "[Muu]\n[Editori]\n", "[Muu]\nA=2\n[Editori]\n",
         "[Muu]\nA=2\n[Editori]\nEditori=vi\n"},
        {"named", "[Editori]\nEditori=\n[Muu]\n", "[Editori]\nEditori=\n[Muu]\nA=2\n",
         "[Editori]\nEditori=vi\n[Muu]\nA=2\n"},
    };
    ASSERT_EQ(mkdir(config_.c_str(), 0700), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        StartWith(c.before);
        int stops = 0;
        EXPECT_EQ(WriteInChild(c.step, "vi",
                               [&](int) {
                                   if (stops++ == 0) {
                                       const std::string saved = root_ + "/saved.ini";
                                       WriteFile(saved, c.saved);
                                       EXPECT_EQ(rename(saved.c_str(), Ini().c_str()), 0);
                                   }
                                   return true;
                               }),
                  0);
        EXPECT_EQ(stops, 2) << "the write started over";
        EXPECT_EQ(ReadFile(Ini()), c.after);
        EXPECT_EQ(Entries(config_), std::set<std::string>{"almiko.ini"});
    }
}

// Writers lock the settings file: a write waits for another's lock and reads what was written
// under it, and holds the lock itself while it checks and replaces the file. (The new file needs
// no lock: the write is done with it once it stands at the path.)
TEST_F(ProfileFile, WritersLockTheFile) {
    ASSERT_EQ(mkdir(config_.c_str(), 0700), 0);
    WriteFile(Ini(), "[Editori]\nEditori=\n[Muu]\n");
    int held = open(Ini().c_str(), O_WRONLY | O_APPEND);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    int stops = 0;
    EXPECT_EQ(WriteInChild("waiting", "vi",
                           [&](int) {
                               ++stops;
                               EXPECT_EQ(write(held, "A=1\n", 4), 4);
                               close(held);
                               return true;
                           }),
              0);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(ReadFile(Ini()), "[Editori]\nEditori=vi\n[Muu]\nA=1\n");

    // The file is replaced (as an editor saves) while the writer waits for the old one's lock:
    // the writer then writes to the new file.
    WriteFile(Ini(), "[Muu]\n[Editori]\n");
    held = open(Ini().c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    EXPECT_EQ(WriteInChild("waiting", "ed",
                           [&](int) {
                               const std::string saved = root_ + "/saved.ini";
                               WriteFile(saved, "[Muu]\nA=2\n[Editori]\n");
                               EXPECT_EQ(rename(saved.c_str(), Ini().c_str()), 0);
                               close(held);
                               return true;
                           }),
              0);
    EXPECT_EQ(ReadFile(Ini()), "[Muu]\nA=2\n[Editori]\nEditori=ed\n");

    const auto locked = [&](int) {
        const int fd = open(Ini().c_str(), O_RDONLY);
        EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), -1);
        EXPECT_EQ(errno, EWOULDBLOCK);
        // The lock is exclusive: a second writer could take a shared one beside it.
        EXPECT_EQ(flock(fd, LOCK_SH | LOCK_NB), -1);
        EXPECT_EQ(errno, EWOULDBLOCK);
        close(fd);
        return true;
    };
    EXPECT_EQ(WriteInChild("checked", "kate", locked), 0);
    EXPECT_EQ(Read(), "kate");
}

// Another process appends line after line while writes go on, many of them: not one of its
// lines is lost. Each line is one open, write and close, as `echo line >> almiko.ini` does.
// `locking` appenders take the file's lock first, as writers of this program do; the others
// race the writes' additions, which need no lock to keep them. The appender goes on until
// `stop` can be read (or it has written enough to keep the file well below the size limit),
// then reports how many lines it wrote on `done`.
void AppendLines(const std::string& path, bool locking, int stop, int done) {
    constexpr int kMaxLines = 10000;
    int count = 0;
    for (char byte; count < kMaxLines && read(stop, &byte, 1) != 1; ++count) {
        const std::string line = "rivi" + std::to_string(count) + "=x\n";
        for (;;) {
            const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
            if (fd < 0)
                _exit(2);
            struct stat opened {
            }, named{};
            if (locking && (flock(fd, LOCK_EX) != 0 || fstat(fd, &opened) != 0 ||
                            stat(path.c_str(), &named) != 0 || opened.st_ino != named.st_ino)) {
                close(fd);  // replaced meanwhile
                continue;
            }
            if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                _exit(3);
            close(fd);
            break;
        }
        if (count == 0 && write(done, "!", 1) != 1)
            _exit(4);
    }
    _exit(write(done, &count, sizeof count) == sizeof count ? 0 : 5);
}

TEST_F(ProfileFile, ConcurrentAppendsAreNeverLost) {
    struct Case {
        const char* name;
        const char* before;
        bool locking;
        bool replace;  // the writes replace a value; otherwise they add keys
    };
    const Case cases[] = {
        {"keys added, appender without a lock", "[Muu]\nA=1\n", false, false},
        {"keys added, locking appender", "[Muu]\nA=1\n", true, false},
        {"value replaced, locking appender", "[Editori]\nEditori=\n[Muu]\n", true, true},
    };
    constexpr int kRounds = 40;
    ASSERT_EQ(mkdir(config_.c_str(), 0700), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Ini(), c.before);
        int stop[2], done[2];
        ASSERT_EQ(pipe2(stop, O_NONBLOCK), 0);
        ASSERT_EQ(pipe(done), 0);
        const pid_t appender = fork();
        if (appender == 0) {
            AppendLines(Ini(), c.locking, stop[0], done[1]);
        }
        close(done[1]);
        char byte;
        ASSERT_EQ(read(done[0], &byte, 1), 1);

        std::vector<std::string> keys;
        for (int round = 0; round < kRounds; ++round) {
            const std::string key = c.replace ? "Editori" : "Avain" + std::to_string(round);
            const char* value = c.replace ? (round % 2 ? "a" : "bb") : "1";
            if (WritePrivateProfileString("Editori", key.c_str(), value, "almiko.ini") &&
                !c.replace) {
                keys.push_back(key);
            }
        }
        ASSERT_EQ(write(stop[1], "!", 1), 1);
        int lines = 0;
        ASSERT_EQ(read(done[0], &lines, sizeof lines), static_cast<ssize_t>(sizeof lines));
        int status = 0;
        ASSERT_EQ(waitpid(appender, &status, 0), appender);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        for (int fd : {stop[0], stop[1], done[0]}) close(fd);
        std::cout << c.name << ": " << lines << " lines, " << keys.size() << " keys added\n";

        // Every line of the appender's, once each, whole.
        const std::string after = ReadFile(Ini());
        std::vector<int> seen(static_cast<std::size_t>(lines), 0);
        std::istringstream in(after);
        for (std::string line; std::getline(in, line);) {
            int number = -1;
            if (line.starts_with("rivi") && line.ends_with("=x") &&
                std::from_chars(line.data() + 4, line.data() + line.size() - 2, number).ptr ==
                    line.data() + line.size() - 2) {
                ASSERT_TRUE(number >= 0 && number < lines) << line;
                ++seen[static_cast<std::size_t>(number)];
            }
        }
        for (int i = 0; i < lines; ++i)
            ASSERT_EQ(seen[static_cast<std::size_t>(i)], 1) << "rivi" << i;
        for (const std::string& key : keys)
            EXPECT_EQ(platform::FindProfileValue(after, "Editori", key), "1") << key;
        EXPECT_TRUE(Write("final"));
        EXPECT_EQ(Read(), "final");
        EXPECT_EQ(Entries(config_), std::set<std::string>{"almiko.ini"});
    }
}

// Eight writers of this program, each a process of its own, edit the file at once, each its own
// key again and again (every edit but the first replaces the file): every edit is applied, none
// refused, and each key ends with its writer's last value.
TEST_F(ProfileFile, ConcurrentWritersApplyEveryEdit) {
    constexpr int kWriters = 8;
    constexpr int kEdits = 250;
    ASSERT_EQ(mkdir(config_.c_str(), 0700), 0);
    WriteFile(Ini(), "[Editori]\nEditori=vi\n[Muu]\nA=1\n");
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        const pid_t child = fork();
        if (child == 0) {
            close(go[1]);
            char byte;
            if (read(go[0], &byte, 1) != 0)  // all start when the pipe closes
                _exit(255);
            int refused = 0;
            const std::string key = "Avain" + std::to_string(writer);
            for (int edit = 1; edit <= kEdits; ++edit) {
                const std::string value = std::to_string(edit);
                refused +=
                    !WritePrivateProfileString("Kilpa", key.c_str(), value.c_str(), "almiko.ini");
            }
            _exit(std::min(refused, 254));
        }
        writers.push_back(child);
    }
    close(go[0]);
    close(go[1]);
    int refused = 0;
    for (const pid_t writer : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        refused += WEXITSTATUS(status);
    }
    std::cout << kWriters << " writers x " << kEdits << " edits: " << refused << " refused\n";
    EXPECT_EQ(refused, 0);
    const std::string after = ReadFile(Ini());
    for (int writer = 0; writer < kWriters; ++writer)
        EXPECT_EQ(platform::FindProfileValue(after, "Kilpa", "Avain" + std::to_string(writer)),
                  std::to_string(kEdits))
            << writer;
    EXPECT_EQ(platform::FindProfileValue(after, "Editori", "Editori"), "vi");
    EXPECT_EQ(platform::FindProfileValue(after, "Muu", "A"), "1");
    EXPECT_EQ(Entries(config_), std::set<std::string>{"almiko.ini"});
}

}  // namespace
