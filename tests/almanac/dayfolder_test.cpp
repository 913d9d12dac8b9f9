#include "almanac/dayfolder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "almanac/clock.h"
#include "files/test_seams.h"
#include "reference/iconv_utf8.h"

namespace {

namespace fs = std::filesystem;
using almanac::DayFolderProblem;
using almanac::DayFolderSource;

const char* SourceName(DayFolderSource source) {
    switch (source) {
        case DayFolderSource::Given:
            return "given";
        case DayFolderSource::Current:
            return "current";
        case DayFolderSource::User:
            return "user";
    }
    return "?";
}

const char* ProblemName(DayFolderProblem problem) {
    switch (problem) {
        case DayFolderProblem::None:
            return "none";
        case DayFolderProblem::Missing:
            return "missing";
        case DayFolderProblem::NotAFolder:
            return "not a folder";
    }
    return "?";
}

// A tree of folders for the cases: "plain" holds no day file, "days" holds ALMIKO.SAN only,
// "odd" holds names that are almost day files, and "file" is a regular file.
class DayFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("almiko-dayfolder-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        for (const char* folder : {"plain", "days", "odd/ALMIKO.NIM", "link", "home"})
            fs::create_directories(root_ / folder);
        Touch("days/ALMIKO.SAN");
        Touch("odd/almiko.his");  // the program has always named them in capitals
        Touch("odd/ALMIKO.SYN.bak");
        ::mkfifo((root_ / "odd/ALMIKO.MUI").c_str(), 0600);  // no regular file either
        Touch("file");
        fs::create_symlink(root_ / "days/ALMIKO.SAN", root_ / "link/ALMIKO.HIS");
    }
    void TearDown() override { fs::remove_all(root_); }

    void Touch(const char* name) { std::ofstream(root_ / name) << " 24.12.0000  Joulu\n"; }

    std::string At(const char* name) const { return (root_ / name).string(); }

    fs::path root_;
};

TEST_F(DayFolderTest, FirstOfGivenThenCurrentWithDayFilesThenTheUsersOwn) {
    const std::string root = root_.string();
    struct Case {
        const char* what;
        almanac::DayFolderInputs inputs;
        std::string path;
        DayFolderSource source;
        DayFolderProblem problem;
    };
    const Case cases[] = {
        {"given beats a current folder with day files",
         {At("plain"), At("days"), "/xdg", "/home/u"},
         At("plain"),
         DayFolderSource::Given,
         DayFolderProblem::None},
        {"given relative to the current folder",
         {"days", root, "/xdg", "/home/u"},
         At("days"),
         DayFolderSource::Given,
         DayFolderProblem::None},
        {"given missing: nothing else is tried",
         {At("nowhere"), At("days"), "/xdg", "/home/u"},
         At("nowhere"),
         DayFolderSource::Given,
         DayFolderProblem::Missing},
        {"given empty",
         {"", At("days"), "/xdg", "/home/u"},
         "",
         DayFolderSource::Given,
         DayFolderProblem::Missing},
        {"given is a file",
         {"file", root, "/xdg", "/home/u"},
         At("file"),
         DayFolderSource::Given,
         DayFolderProblem::NotAFolder},
        {"given is a day file, not its folder",
         {At("days/ALMIKO.SAN"), root, "/xdg", "/home/u"},
         At("days/ALMIKO.SAN"),
         DayFolderSource::Given,
         DayFolderProblem::NotAFolder},
        {"current with one day file",
         {std::nullopt, At("days"), "/xdg", "/home/u"},
         At("days"),
         DayFolderSource::Current,
         DayFolderProblem::None},
        {"current with a linked day file",
         {std::nullopt, At("link"), "/xdg", "/home/u"},
         At("link"),
         DayFolderSource::Current,
         DayFolderProblem::None},
        {"current without day files: XDG_DATA_HOME",
         {std::nullopt, At("plain"), "/xdg", "/home/u"},
         "/xdg/almiko",
         DayFolderSource::User,
         DayFolderProblem::None},
        {"XDG_DATA_HOME with a trailing slash",
         {std::nullopt, At("plain"), "/xdg/", "/home/u"},
         "/xdg/almiko",
         DayFolderSource::User,
         DayFolderProblem::None},
        {"near names, a folder and a FIFO are no day files",
         {std::nullopt, At("odd"), "/xdg", "/home/u"},
         "/xdg/almiko",
         DayFolderSource::User,
         DayFolderProblem::None},
        {"XDG_DATA_HOME unset: under HOME",
         {std::nullopt, At("plain"), std::nullopt, "/home/u"},
         "/home/u/.local/share/almiko",
         DayFolderSource::User,
         DayFolderProblem::None},
        {"XDG_DATA_HOME empty",
         {std::nullopt, At("plain"), "", "/home/u"},
         "/home/u/.local/share/almiko",
         DayFolderSource::User,
         DayFolderProblem::None},
        {"XDG_DATA_HOME relative",
         {std::nullopt, At("plain"), "data", "/home/u"},
         "/home/u/.local/share/almiko",
         DayFolderSource::User,
         DayFolderProblem::None},
        {"no absolute home at all: the current folder",
         {std::nullopt, At("plain"), std::nullopt, "u"},
         At("plain"),
         DayFolderSource::Current,
         DayFolderProblem::None},
        {"the user's folder asked for, over a current folder with day files",
         {std::nullopt, At("days"), "/xdg", "/home/u", true},
         "/xdg/almiko",
         DayFolderSource::User,
         DayFolderProblem::None},
        {"the user's folder asked for, but a folder given",
         {At("plain"), At("days"), "/xdg", "/home/u", true},
         At("plain"),
         DayFolderSource::Given,
         DayFolderProblem::None},
        {"the user's folder asked for, without an absolute home",
         {std::nullopt, At("days"), "x", std::nullopt, true},
         At("days"),
         DayFolderSource::Current,
         DayFolderProblem::None},
        {"working folder unknown",
         {std::nullopt, "", std::nullopt, "/home/u"},
         "/home/u/.local/share/almiko",
         DayFolderSource::User,
         DayFolderProblem::None},
    };
    for (const Case& c : cases) {
        const almanac::DayFolder folder = almanac::ChooseDayFolder(c.inputs);
        EXPECT_EQ(folder.path, c.path) << c.what;
        EXPECT_STREQ(SourceName(folder.source), SourceName(c.source)) << c.what;
        EXPECT_STREQ(ProblemName(folder.problem), ProblemName(c.problem)) << c.what;
    }
    EXPECT_FALSE(fs::exists(root_ / "nowhere")) << "a missing folder is never made";
}

TEST_F(DayFolderTest, SystemInputsAreTheWorkingFolderAndTheEnvironment) {
    const fs::path before = fs::current_path();
    fs::current_path(root_ / "days");
    ::setenv("XDG_DATA_HOME", "/somewhere", 1);
    const almanac::DayFolderInputs inputs = almanac::SystemDayFolderInputs("x");
    fs::current_path(before);
    EXPECT_EQ(inputs.given, std::optional<std::string>("x"));
    EXPECT_EQ(inputs.current, At("days"));
    EXPECT_EQ(inputs.xdgDataHome, std::optional<std::string>("/somewhere"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(almanac::SystemDayFolderInputs(std::nullopt).xdgDataHome, std::nullopt);
}

TEST_F(DayFolderTest, MessagesNameTheFolderInWindows1252) {
    almanac::DayFolder folder{"/tmp/p\xC3\xA4iv\xC3\xA4t", DayFolderSource::Given,
                              DayFolderProblem::Missing};
    EXPECT_EQ(almanac::DayFolderMessage(folder),
              "P\xE4iv\xE4tiedostojen kansiota ei l\xF6ydy: /tmp/p\xE4iv\xE4t");
    folder.problem = DayFolderProblem::NotAFolder;
    EXPECT_EQ(almanac::DayFolderMessage(folder), "Ei ole kansio: /tmp/p\xE4iv\xE4t");
    folder.path = "/tmp/\xE4";  // not UTF-8: shown as the bytes it is
    EXPECT_EQ(almanac::DayFolderMessage(folder), "Ei ole kansio: /tmp/\xE4");
    folder.problem = DayFolderProblem::None;
    EXPECT_EQ(almanac::DayFolderMessage(folder), "");
}

// The composer reads the folder it is given, not the working folder.
TEST_F(DayFolderTest, ComposerReadsTheChosenFolder) {
    const almanac::FixedClock christmas({1994, 12, 24, 6}, {12, 0, 0});
    const fs::path before = fs::current_path();
    fs::current_path(root_ / "plain");
    int total = 0;
    std::string text;
    almanac::ComposeDayText(christmas, At("days"), "24.12.", false, false, total, text);
    fs::current_path(before);
    EXPECT_EQ(text, "\r\nP\xC4IV\xC4N SANA:\r\n24.12. Joulu\r\n\r\n");
    EXPECT_EQ(almanac::DayFilePath("/a/", almanac::DayFileTable[0]), "/a/ALMIKO.NIM");
    EXPECT_EQ(almanac::DayFilePath("", almanac::DayFileTable[1]), "ALMIKO.HIS");
}

std::string Content(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The first start makes the missing folder, readable by its owner only, and copies the almanac
// files but never the reminders; a folder that exists is never touched again.
TEST_F(DayFolderTest, FirstStartMakesTheFolderAndCopiesTheAlmanacFiles) {
    const fs::path samples = root_ / "samples";
    fs::create_directories(samples);
    for (const char* name : {"ALMIKO.NIM", "ALMIKO.HIS", "ALMIKO.SYN", "ALMIKO.MUI", "ALMIKO.SAN"})
        std::ofstream(samples / name, std::ios::binary) << " 24.12.0000  " << name << "\x1a\r\n";
    const fs::path user = root_ / "home/.local/share/almiko";
    ::umask(022);
    ASSERT_TRUE(almanac::PrepareUserFolder(user.string(), samples.string()));
    for (const fs::path& made : {root_ / "home/.local", root_ / "home/.local/share", user}) {
        struct stat info {};
        ASSERT_EQ(::stat(made.c_str(), &info), 0) << made;
        EXPECT_EQ(info.st_mode & 07777, 0700u) << made;
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(user)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"ALMIKO.HIS", "ALMIKO.NIM", "ALMIKO.SAN", "ALMIKO.SYN"}));
    for (const std::string& name : names)
        EXPECT_EQ(Content(user / name), " 24.12.0000  " + name + "\x1a\n") << name;
    EXPECT_FALSE(fs::exists(root_ / "home/.local/share/.almiko.new"));

    // As the user left it: a file removed and one changed stay so.
    fs::remove(user / "ALMIKO.NIM");
    std::ofstream(user / "ALMIKO.SYN") << "omat\n";
    ASSERT_TRUE(almanac::PrepareUserFolder(user.string(), samples.string()));
    EXPECT_FALSE(fs::exists(user / "ALMIKO.NIM"));
    EXPECT_EQ(Content(user / "ALMIKO.SYN"), "omat\n");

    // Without samples the folder is made all the same; under a file it cannot be.
    const fs::path bare = root_ / "bare/almiko";
    EXPECT_TRUE(almanac::PrepareUserFolder(bare.string(), (root_ / "nowhere").string()));
    EXPECT_TRUE(fs::is_directory(bare));
    EXPECT_TRUE(fs::is_empty(bare));
    EXPECT_FALSE(almanac::PrepareUserFolder((root_ / "file/almiko").string(), samples.string()));
    // A FIFO or a folder among the samples is no day file to copy, and does not stop the start.
    fs::create_directories(root_ / "odd-samples/ALMIKO.HIS");
    ASSERT_EQ(::mkfifo((root_ / "odd-samples/ALMIKO.SAN").c_str(), 0600), 0);
    const fs::path odd = root_ / "odd-user";
    ASSERT_TRUE(almanac::PrepareUserFolder(odd.string(), (root_ / "odd-samples").string()));
    EXPECT_TRUE(fs::is_empty(odd));
}

// What a cut-short first start of the earlier version left (a folder with some files and a
// ".part" copy) is completed: the missing copies made, the leftover gone, the files there kept.
TEST_F(DayFolderTest, EarlierInterruptedFirstStartIsCompleted) {
    const fs::path samples = root_ / "samples";
    fs::create_directories(samples);
    for (const char* name : {"ALMIKO.NIM", "ALMIKO.HIS", "ALMIKO.SYN", "ALMIKO.MUI", "ALMIKO.SAN"})
        std::ofstream(samples / name, std::ios::binary) << " 24.12.0000  " << name << "\r\n";
    const fs::path user = root_ / "home/almiko";
    fs::create_directories(user);
    std::ofstream(user / "ALMIKO.NIM") << "omat\n";
    std::ofstream(user / "ALMIKO.HIS.part") << " 24.12.0000  ALM";
    std::ofstream(user / "ALMIKO.MUI.part") << "not ours";
    std::ofstream(user / "ALMIKO.SYN.part.bak") << "the user's";
    ASSERT_TRUE(almanac::PrepareUserFolder(user.string(), samples.string()));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(user)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ALMIKO.HIS", "ALMIKO.MUI.part", "ALMIKO.NIM",
                                               "ALMIKO.SAN", "ALMIKO.SYN", "ALMIKO.SYN.part.bak"}));
    EXPECT_EQ(Content(user / "ALMIKO.NIM"), "omat\n");
    EXPECT_EQ(Content(user / "ALMIKO.HIS"), " 24.12.0000  ALMIKO.HIS\n");

    // Without the leftover, a file the user removed stays removed.
    fs::remove(user / "ALMIKO.HIS");
    ASSERT_TRUE(almanac::PrepareUserFolder(user.string(), samples.string()));
    EXPECT_FALSE(fs::exists(user / "ALMIKO.HIS"));
}

// The copies are UTF-8 with LF line ends, line by line: a Windows-1252 line is converted, a
// UTF-8 line is kept, and every other byte stays as it was.
TEST_F(DayFolderTest, FirstStartCopiesAsUtf8WithLineFeeds) {
    struct Case {
        std::string_view sample;
        std::string_view copy;
    };
    const Case cases[] = {
        {"", ""},
        {" 24.12.0000  \xC4iti\r\n", " 24.12.0000  \xC3\x84iti\n"},
        {"\x80 \x9F \xFF\r\n", "\xE2\x82\xAC \xC5\xB8 \xC3\xBF\n"},
        // A UTF-8 line beside a Windows-1252 one.
        {"\xC3\xA4\r\n\xE4\r\n", "\xC3\xA4\n\xC3\xA4\n"},
        {"LF\nCR LF\r\nlast", "LF\nCR LF\nlast"},
        {"\xE4 last\r", "\xC3\xA4 last\r"},
        {"lone\rCR\r\r\n\r\n", "lone\rCR\r\n\n"},
        {"ctrl-z\x1A\r\n\x1A", "ctrl-z\x1A\n\x1A"},
        {"tab\t\x01\r\n", "tab\t\x01\n"},
    };
    const fs::path samples = root_ / "samples";
    fs::create_directories(samples);
    for (const Case& c : cases) {
        std::ofstream(samples / "ALMIKO.HIS", std::ios::binary)
            .write(c.sample.data(), static_cast<std::streamsize>(c.sample.size()));
        const fs::path user = root_ / "home/almiko";
        fs::remove_all(user);
        ASSERT_TRUE(almanac::PrepareUserFolder(user.string(), samples.string()));
        EXPECT_EQ(Content(user / "ALMIKO.HIS"), c.copy) << c.sample;
    }
}

// The program's own samples: each copy is valid UTF-8 (by iconv), without a CR, and shows the
// same views as the sample.
TEST_F(DayFolderTest, FirstStartCopiesTheSamplesAsUtf8) {
    const fs::path user = root_ / "home/almiko";
    ASSERT_TRUE(almanac::PrepareUserFolder(user.string(), ALMIKO_EXAMPLES_DIR));
    for (const char* name : {"ALMIKO.NIM", "ALMIKO.HIS", "ALMIKO.SYN", "ALMIKO.SAN"}) {
        SCOPED_TRACE(name);
        const std::string copy = Content(user / name);
        const std::string sample = Content(fs::path(ALMIKO_EXAMPLES_DIR) / name);
        EXPECT_TRUE(charset::iconv_reference::DecodeUtf8(copy).valid);
        EXPECT_EQ(copy.find('\r'), std::string::npos);
        EXPECT_GT(copy.size(), sample.size() - std::count(sample.begin(), sample.end(), '\r'))
            << "the sample's letters beyond ASCII take two bytes in the copy";
        std::u32string expected;
        for (const char c : sample)
            if (c != '\r')
                expected += static_cast<char32_t>(
                    charset::iconv_reference::CodePointOf1252(static_cast<unsigned char>(c)));
        EXPECT_EQ(charset::iconv_reference::DecodeUtf8(copy).codePoints, expected);
    }
    EXPECT_FALSE(fs::exists(user / "ALMIKO.MUI"));
}

// A first start cut short at any step (killed, or the disk full) leaves the folder complete or
// absent, never in part; the next start completes it, and nothing is left beside it.
TEST_F(DayFolderTest, InterruptedFirstStartIsCompletedNextTime) {
    const fs::path samples = root_ / "samples";
    fs::create_directories(samples);
    for (const char* name : {"ALMIKO.NIM", "ALMIKO.HIS", "ALMIKO.SYN", "ALMIKO.SAN"})
        std::ofstream(samples / name, std::ios::binary) << " 24.12.0000  " << name << "\r\n";
    const fs::path user = root_ / "home/almiko";
    const fs::path building = root_ / "home/.almiko.new";
    const auto complete = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(user))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names == std::vector<std::string>{"ALMIKO.HIS", "ALMIKO.NIM", "ALMIKO.SAN",
                                                 "ALMIKO.SYN"} &&
               Content(user / "ALMIKO.SYN") == " 24.12.0000  ALMIKO.SYN\n";
    };
    struct Case {
        const char* step;
        int at;  // the how-manieth time the step is reached
        bool madeBeforeTheKill;
    };
    const Case cases[] = {
        {"folder begun", 1, false}, {"copied", 1, false}, {"copied", 3, false},
        {"copied", 4, false},       {"renamed", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " " + std::to_string(c.at));
        fs::remove_all(root_ / "home");
        const pid_t child = fork();
        if (child == 0) {
            int seen = 0;
            files::testing::SetStepHookForTesting([&](std::string_view step) {
                if (step == c.step && ++seen == c.at)
                    raise(SIGKILL);
            });
            almanac::PrepareUserFolder(user.string(), samples.string());
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the step was reached";
        EXPECT_EQ(fs::exists(user), c.madeBeforeTheKill);
        if (c.madeBeforeTheKill) {
            EXPECT_TRUE(complete());
        }
        ASSERT_TRUE(almanac::PrepareUserFolder(user.string(), samples.string()));
        EXPECT_TRUE(complete());
        EXPECT_FALSE(fs::exists(building));
    }

    // A full disk, played by a file size limit: no folder, nothing beside it, and the next
    // start completes it.
    fs::remove_all(root_ / "home");
    std::ofstream(samples / "ALMIKO.SAN", std::ios::binary) << std::string(100, 'x') << "\r\n";
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 40;
    const auto savedSignal = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool made = almanac::PrepareUserFolder(user.string(), samples.string());
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, savedSignal);
    EXPECT_FALSE(made);
    EXPECT_FALSE(fs::exists(user));
    EXPECT_FALSE(fs::exists(building));
    std::ofstream(samples / "ALMIKO.SAN", std::ios::binary) << " 24.12.0000  ALMIKO.SAN\r\n";
    ASSERT_TRUE(almanac::PrepareUserFolder(user.string(), samples.string()));
    EXPECT_TRUE(complete());

    // A leftover of an older build, whatever it holds, gives way to a complete folder.
    fs::remove_all(root_ / "home");
    fs::create_directories(building / "sub");
    std::ofstream(building / "ALMIKO.NIM") << "half";
    fs::create_symlink(samples, building / "link");
    ASSERT_TRUE(almanac::PrepareUserFolder(user.string(), samples.string()));
    EXPECT_TRUE(complete());
    EXPECT_FALSE(fs::exists(building));
    EXPECT_TRUE(fs::exists(samples / "ALMIKO.NIM")) << "a link in the leftover is not followed";
}

}  // namespace

namespace {

// The holidays came after the first version: a folder made before gets them once, at the next
// start, and a user who removes them keeps them removed; a new folder has them from its first
// start, on the same terms.
TEST_F(DayFolderTest, LaterFileIsGivenOnceToAFolderThatExists) {
    const fs::path samples = root_ / "samples";
    fs::create_directories(samples);
    std::ofstream(samples / "ALMIKO.NIM", std::ios::binary) << " 24.12.0000  Aatami\r\n";
    const fs::path older = root_ / "older/almiko";
    fs::create_directories(older);
    std::ofstream(older / "ALMIKO.NIM") << "omat\n";

    // No holidays among the samples yet: nothing is given, nothing listed.
    ASSERT_TRUE(almanac::PrepareUserFolder(older.string(), samples.string()));
    EXPECT_FALSE(fs::exists(older / "ALMIKO.JUH"));
    EXPECT_FALSE(fs::exists(older / ".almiko-annetut"));

    std::ofstream(samples / "ALMIKO.JUH", std::ios::binary)
        << " 06.12.0000  Itsen\xE4isyysp\xE4iv\xE4\r\n";
    ASSERT_TRUE(almanac::PrepareUserFolder(older.string(), samples.string()));
    EXPECT_EQ(Content(older / "ALMIKO.JUH"),
              " 06.12.0000  Itsen\xC3\xA4isyysp\xC3\xA4iv\xC3\xA4\n");
    EXPECT_EQ(Content(older / ".almiko-annetut"), "ALMIKO.JUH\n");
    EXPECT_EQ(Content(older / "ALMIKO.NIM"), "omat\n");
    EXPECT_FALSE(fs::exists(older / "ALMIKO.HIS")) << "only the later file is given";

    // Changed, it stays changed; removed, it stays removed.
    std::ofstream(older / "ALMIKO.JUH") << "omat juhlat\n";
    ASSERT_TRUE(almanac::PrepareUserFolder(older.string(), samples.string()));
    EXPECT_EQ(Content(older / "ALMIKO.JUH"), "omat juhlat\n");
    fs::remove(older / "ALMIKO.JUH");
    ASSERT_TRUE(almanac::PrepareUserFolder(older.string(), samples.string()));
    EXPECT_FALSE(fs::exists(older / "ALMIKO.JUH"));
    EXPECT_EQ(Content(older / ".almiko-annetut"), "ALMIKO.JUH\n");

    // A folder whose own holiday file is there keeps it, and it is listed; a list that names
    // other files keeps them.
    const fs::path own = root_ / "own/almiko";
    fs::create_directories(own);
    std::ofstream(own / "ALMIKO.JUH") << "oma\n";
    std::ofstream(own / ".almiko-annetut") << "ALMIKO.XYZ";
    ASSERT_TRUE(almanac::PrepareUserFolder(own.string(), samples.string()));
    EXPECT_EQ(Content(own / "ALMIKO.JUH"), "oma\n");
    EXPECT_EQ(Content(own / ".almiko-annetut"), "ALMIKO.XYZ\nALMIKO.JUH\n");

    // A list saved by a Windows editor still names it; a list far too long for ours is left
    // alone, and nothing is given.
    const fs::path edited = root_ / "edited/almiko";
    fs::create_directories(edited);
    std::ofstream(edited / ".almiko-annetut") << "ALMIKO.JUH\r\n";
    ASSERT_TRUE(almanac::PrepareUserFolder(edited.string(), samples.string()));
    EXPECT_FALSE(fs::exists(edited / "ALMIKO.JUH"));
    const fs::path huge = root_ / "huge/almiko";
    fs::create_directories(huge);
    const std::string longList(5000, 'x');
    std::ofstream(huge / ".almiko-annetut") << longList;
    ASSERT_TRUE(almanac::PrepareUserFolder(huge.string(), samples.string()));
    EXPECT_FALSE(fs::exists(huge / "ALMIKO.JUH"));
    EXPECT_EQ(Content(huge / ".almiko-annetut"), longList);

    // A name only like it in the list (another case, a longer line) gives the file all the same.
    const fs::path near = root_ / "near/almiko";
    fs::create_directories(near);
    std::ofstream(near / ".almiko-annetut") << "almiko.juh\nALMIKO.JUH.bak\n";
    ASSERT_TRUE(almanac::PrepareUserFolder(near.string(), samples.string()));
    EXPECT_TRUE(fs::exists(near / "ALMIKO.JUH"));

    // The first start: the folder has it and lists it, so that removing it is for good.
    const fs::path fresh = root_ / "fresh/almiko";
    ASSERT_TRUE(almanac::PrepareUserFolder(fresh.string(), samples.string()));
    EXPECT_TRUE(fs::exists(fresh / "ALMIKO.JUH"));
    EXPECT_EQ(Content(fresh / ".almiko-annetut"), "ALMIKO.JUH\n");
    fs::remove(fresh / "ALMIKO.JUH");
    ASSERT_TRUE(almanac::PrepareUserFolder(fresh.string(), samples.string()));
    EXPECT_FALSE(fs::exists(fresh / "ALMIKO.JUH"));
}

}  // namespace
