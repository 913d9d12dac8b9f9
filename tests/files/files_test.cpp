/*
 * Runs the file helpers against a real file system: descriptor ownership, opening and reading
 * regular files, atomic writes, private folders, and the lookup of home and XDG folders. Each
 * fixture test builds its files in a fresh folder under /tmp and then checks content, modes and
 * the full list of names, so a temporary left behind fails the test. Two switches outside the
 * fixture steer the atomic writer: a hook called at named steps, and a choice of named
 * temporaries. Teardown resets both. The umask and $HOME belong to the whole process, so a test
 * that changes them puts them back itself.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "files/atomic_write.h"
#include "files/descriptor.h"
#include "files/folders.h"
#include "files/read.h"
#include "files/test_seams.h"

namespace {

using namespace std::literals;

// A scratch folder of its own for each test.
class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the folder's real name over the six X's, so this has to be a writable
        // array, and root_ can be set only after the call.
        char pattern[] = "/tmp/almiko-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        // A hook may hold references to locals of the test body, which are gone by now, and a test
        // that stopped at an ASSERT has not cleaned up. Without the reset the next test in this
        // process would inherit both settings.
        files::testing::SetStepHookForTesting({});
        files::testing::UseNamedTemporariesForTesting(false);
        const std::string command = "rm -rf '" + root_ + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }

    std::string Path(const std::string& name) const { return root_ + "/" + name; }

    // Opening truncates, so a loop can reuse one name for shorter content. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    static void WriteFile(const std::string& path, std::string_view content) {
        std::ofstream out(path, std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        ASSERT_TRUE(out.good()) << path;
    }
    // A file that cannot be opened reads as an empty string, so a comparison with non-empty text
    // also proves that the file exists.
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }
    // Dot files are listed too, which is what makes the writer's ".file.tmp-" names visible. A
    // folder that cannot be opened gives an empty set.
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        if (DIR* dir = opendir(root_.c_str())) {
            while (const dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..")
                    names.insert(name);
            }
            closedir(dir);
        }
        return names;
    }
    static mode_t ModeOf(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
        // Drops the file type but keeps the setuid, setgid and sticky bits, so a mode such as
        // 02640 compares whole.
        return info.st_mode & 07777;
    }

    std::string root_;
};

TEST_F(FilesTest, DescriptorClosesOnceAndMoves) {
    int raw = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(raw, 0);
    {
        files::Descriptor first(raw);
        files::Descriptor second(std::move(first));
        EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): a moved-from holder is empty
        EXPECT_EQ(second.get(), raw);
        files::Descriptor third;
        third = std::move(second);
        EXPECT_EQ(third.get(), raw);
        // F_GETFD fails on a closed descriptor, which makes it a probe for "still open": the two
        // moves must not have closed it.
        EXPECT_NE(fcntl(raw, F_GETFD), -1);
    }
    EXPECT_EQ(fcntl(raw, F_GETFD), -1) << "closed when its holder went";
    files::Descriptor released(open("/dev/null", O_RDONLY | O_CLOEXEC));
    // After Release nobody owns the number, so the temporary below takes it over; its Close must
    // still find the descriptor open to succeed.
    raw = released.Release();
    EXPECT_FALSE(released);
    EXPECT_TRUE(files::Descriptor(raw).Close());
}

TEST_F(FilesTest, OnlyRegularFilesAreOpened) {
    WriteFile(Path("file"), "text");
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("file", Path("link").c_str()), 0);
    struct Case {
        const char* name;
        bool opens;
        int error;
    };
    // The folder and the FIFO exist but are of the wrong type, hence EINVAL; "file/below" goes
    // through a regular file as if it were a folder, hence ENOTDIR. The link's target is relative
    // and resolves inside the scratch folder.
    const Case cases[] = {
        {"file", true, 0},       {"link", true, 0},          {"folder", false, EINVAL},
        {"fifo", false, EINVAL}, {"missing", false, ENOENT}, {"file/below", false, ENOTDIR},
    };
    for (const Case& c : cases) {
        // Cleared so that the error of an earlier case cannot satisfy this one.
        errno = 0;
        const files::Descriptor file = files::OpenRegularFile(Path(c.name));
        EXPECT_EQ(static_cast<bool>(file), c.opens) << c.name;
        if (!c.opens) {
            EXPECT_EQ(errno, c.error) << c.name;
            continue;
        }
        const int status = fcntl(file.get(), F_GETFL);
        EXPECT_EQ(status & O_NONBLOCK, 0) << c.name << ": reads block again, as a stream's do";
        // The access mode is a field of several bits, not a flag, so it is masked out and compared
        // whole.
        EXPECT_EQ(status & O_ACCMODE, O_RDONLY) << c.name;
        EXPECT_NE(fcntl(file.get(), F_GETFD) & FD_CLOEXEC, 0) << c.name;
    }
    EXPECT_FALSE(files::OpenRegularFile("/dev/null")) << "a device is no regular file";
    const files::Descriptor readWrite = files::OpenRegularFile(Path("file"), O_RDWR);
    ASSERT_TRUE(readWrite);
    EXPECT_EQ(fcntl(readWrite.get(), F_GETFL) & O_ACCMODE, O_RDWR);
    // The same link opened in the loop above, so the refusal comes from the extra flag alone.
    EXPECT_FALSE(files::OpenRegularFile(Path("link"), O_NOFOLLOW));
}

// A name that is no regular file is not even opened (opening a device can do something): the
// system reports no open of it.
TEST_F(FilesTest, OtherFilesAreNotOpened) {
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    // Non-blocking, so that reading an empty queue returns EAGAIN at once; a blocking read would
    // wait forever exactly when the test should pass.
    const files::Descriptor watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    ASSERT_TRUE(watch);
    ASSERT_GE(inotify_add_watch(watch.get(), Path("fifo").c_str(), IN_OPEN), 0);
    EXPECT_FALSE(files::OpenRegularFile(Path("fifo")));
    alignas(inotify_event) char events[4096];
    EXPECT_EQ(read(watch.get(), events, sizeof events), -1) << "the FIFO was opened";
    EXPECT_EQ(errno, EAGAIN);
    // The watch itself works: a real open is seen.
    const int opened = open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // With O_NONBLOCK the read end opens although no writer exists; without it the open would wait
    // for one.
    ASSERT_GE(opened, 0);
    close(opened);
    EXPECT_GT(read(watch.get(), events, sizeof events), 0);
}

// A FIFO swapped in after the name was looked at must not hold the open: the open is
// non-blocking and the descriptor is then refused.
TEST_F(FilesTest, FifoNeverHoldsTheReader) {
    // Nothing ever opens the write end, so a blocking open would show as a hanging test rather
    // than a failed expectation.
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    EXPECT_FALSE(files::ReadRegularFile(Path("fifo"), 100));
}

TEST_F(FilesTest, ReadStartStopsAtTheLimit) {
    struct Case {
        std::size_t size;
        std::size_t limit;
        bool cut;
    };
    // Around the limit, and files larger than the first read's buffer.
    const Case cases[] = {
        {0, 10, false},         {9, 10, false},        {10, 10, false},
        {11, 10, true},         {10, 0, true},         {0, 0, false},
        {9000, 1 << 20, false}, {100000, 65536, true}, {65536, 65536, false},
    };
    // A start counts as cut only when the file holds more than the limit: 10 bytes with limit 10
    // are whole, 11 are cut. With limit 0 any content is cut and the bytes are empty, while an
    // empty file is not cut.
    for (const Case& c : cases) {
        std::string content(c.size, 'x');
        // The repeating alphabet exposes a block read twice or put in the wrong place: offset
        // 65536 must hold 'q' (65536 % 26 = 16), whereas a restart from the beginning would put
        // 'a' there.
        for (std::size_t i = 0; i < content.size(); ++i)
            content[i] = static_cast<char>('a' + i % 26);
        WriteFile(Path("file"), content);
        const auto start = files::ReadRegularFile(Path("file"), c.limit);
        ASSERT_TRUE(start) << c.size;
        EXPECT_EQ(start->cut, c.cut) << "size " << c.size << ", limit " << c.limit;
        EXPECT_EQ(start->bytes, content.substr(0, c.limit)) << "size " << c.size;
    }
}

// The file is read from its start, whatever the descriptor's offset, and to its end even when
// it grew after it was opened.
TEST_F(FilesTest, ReadStartReadsFromTheStartToTheEnd) {
    WriteFile(Path("file"), "0123456789");
    const files::Descriptor file = files::OpenRegularFile(Path("file"));
    ASSERT_TRUE(file);
    char skipped[4];
    // Moves the shared offset to 4; a reader that went on from there would lose "0123".
    ASSERT_EQ(read(file.get(), skipped, sizeof skipped), 4);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes it,
    // so all 10010 bytes are in the file before the read.
    std::ofstream(Path("file"), std::ios::app) << std::string(10000, 'y');
    const auto start = files::ReadStart(file.get(), 1 << 20);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->bytes, "0123456789" + std::string(10000, 'y'));
}

TEST_F(FilesTest, AtomicWriteGivesANewFileItsModeAndKeepsAnOldOnesMode) {
    // A new file gets 0666 less the umask's bits: 0 gives 0666, 022 gives 0644 and 077 gives 0600.
    // The first call also returns the mask to restore.
    const mode_t previous = umask(0);
    EXPECT_TRUE(files::WriteFileAtomically(Path("open"), "zero"));
    EXPECT_EQ(ModeOf(Path("open")), 0666u);
    umask(022);
    EXPECT_TRUE(files::WriteFileAtomically(Path("new"), "one"));
    EXPECT_EQ(ModeOf(Path("new")), 0644u);
    umask(077);
    EXPECT_TRUE(files::WriteFileAtomically(Path("private"), "two"));
    EXPECT_EQ(ModeOf(Path("private")), 0600u);
    umask(previous);

    WriteFile(Path("old"), "old content");
    // No umask turns 0666 into 02640, so finding this mode afterwards shows that it was taken from
    // the replaced file, setgid bit included.
    ASSERT_EQ(chmod(Path("old").c_str(), 02640), 0);
    EXPECT_TRUE(files::WriteFileAtomically(Path("old"), "new content"));
    EXPECT_EQ(ReadFile(Path("old")), "new content");
    EXPECT_EQ(ModeOf(Path("old")), 02640u);
    EXPECT_EQ(Entries(), (std::set<std::string>{"open", "new", "private", "old"}));
}

TEST_F(FilesTest, AtomicWriteWithNamedTemporaries) {
    files::testing::UseNamedTemporariesForTesting(true);
    WriteFile(Path("file"), "old");
    std::set<std::string> whileWritten;
    // The hook runs inside WriteFileAtomically, so the listing shows the folder in mid-write: the
    // old file still in place beside a temporary that carries the writer's pid.
    files::testing::SetStepHookForTesting([&](std::string_view step) {
        if (step == "written")
            whileWritten = Entries();
    });
    EXPECT_TRUE(files::WriteFileAtomically(Path("file"), "new"));
    EXPECT_EQ(whileWritten,
              (std::set<std::string>{"file", ".file.tmp-" + std::to_string(getpid())}))
        << "the named way was taken";
    EXPECT_EQ(ReadFile(Path("file")), "new");
    EXPECT_EQ(Entries(), std::set<std::string>{"file"});
}

// Killed at any step, the writer leaves the old or the new file whole, and what it leaves
// besides is gone after the next write.
TEST_F(FilesTest, KilledWriterLeavesTheFileWhole) {
    for (const bool named : {false, true}) {
        for (const char* step : {"written", "named", "replaced"}) {
            SCOPED_TRACE(std::string(step) + (named ? ", named" : ", nameless"));
            WriteFile(Path("file"), "old");
            // The switch and the hook are set in the child only, so the parent's later write runs
            // to its end in the default way.
            const pid_t child = fork();
            if (child == 0) {
                files::testing::UseNamedTemporariesForTesting(named);
                files::testing::SetStepHookForTesting([step](std::string_view reached) {
                    if (reached == step)
                        raise(SIGKILL);
                });
                // _exit skips the child's copy of the test framework and the fixture, whose
                // teardown would delete the folder the parent still needs. If the step is never
                // reached the child exits normally, and the WIFSIGNALED check fails.
                _exit(files::WriteFileAtomically(Path("file"), "new") ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status));
            const std::string left = ReadFile(Path("file"));
            // The sv literal makes this a comparison of text; two plain C strings would compare
            // addresses. Only a kill after "replaced" may show the new content.
            EXPECT_EQ(left, step == "replaced"sv ? "new" : "old");
            EXPECT_TRUE(files::WriteFileAtomically(Path("file"), "after"));
            EXPECT_EQ(ReadFile(Path("file")), "after");
            EXPECT_EQ(Entries(), std::set<std::string>{"file"});
        }
    }
}

TEST_F(FilesTest, OnlyStaleTemporariesAreRemoved) {
    const pid_t parent = getppid();  // alive
    pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    // An exited child keeps its pid until it is reaped, so only after this wait does the number
    // stand for no process.
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string live = ".file.tmp-" + std::to_string(parent);
    const std::string stale = ".file.tmp-" + std::to_string(gone);
    const std::string other = ".other.tmp-" + std::to_string(gone);
    const std::string odd = ".file.tmp-" + std::to_string(gone) + "x";
    // Only the second name may go: the first carries a live process's pid, the third belongs to
    // another target file, and the fourth has an "x" after the number.
    for (const std::string& name : {live, stale, other, odd}) WriteFile(Path(name), "left");
    EXPECT_TRUE(files::WriteFileAtomically(Path("file"), "new"));
    EXPECT_EQ(Entries(), (std::set<std::string>{"file", live, other, odd}));
}

TEST_F(FilesTest, ReplaceAsksAtTheLastMoment) {
    WriteFile(Path("file"), "old");
    files::NewFile file;
    ASSERT_TRUE(file.Create(Path("file")));
    ASSERT_TRUE(file.Write("new"));
    std::set<std::string> asked;
    // The callback is asked once the temporary has its name, hence two entries: the old file and
    // the new one. Its false makes Replace fail with EAGAIN and leaves the target alone.
    EXPECT_FALSE(file.Replace([&] {
        asked = Entries();
        return false;
    }));
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_EQ(asked.size(), 2u) << "the new file complete and named when asked";
    EXPECT_EQ(ReadFile(Path("file")), "old");
}

TEST_F(FilesTest, PublishNeverReplaces) {
    for (const bool named : {false, true}) {
        files::testing::UseNamedTemporariesForTesting(named);
        WriteFile(Path("there"), "theirs");
        {
            // The inner scope ends the NewFile before the folder is listed, so whatever its
            // destructor removes is already gone.
            files::NewFile file;
            ASSERT_TRUE(file.Create(Path("there")));
            ASSERT_TRUE(file.Write("mine"));
            EXPECT_FALSE(file.Publish());
            EXPECT_EQ(errno, EEXIST);
        }
        EXPECT_EQ(ReadFile(Path("there")), "theirs");
        {
            files::NewFile file;
            ASSERT_TRUE(file.Create(Path("fresh")));
            ASSERT_TRUE(file.Write("mine"));
            EXPECT_TRUE(file.Publish());
        }
        EXPECT_EQ(ReadFile(Path("fresh")), "mine");
        EXPECT_EQ(Entries(), (std::set<std::string>{"there", "fresh"})) << named;
        // The second round publishes under the same name, which would fail with EEXIST if this
        // file stayed.
        ASSERT_EQ(unlink(Path("fresh").c_str()), 0);
    }
}

TEST_F(FilesTest, PrivateFolders) {
    // With no umask bits to help, 0700 on all three levels has to come from the function itself.
    const mode_t previous = umask(0);
    EXPECT_TRUE(files::MakePrivateFolder(Path("a/b/c")));
    umask(previous);
    for (const char* folder : {"a", "a/b", "a/b/c"})
        EXPECT_EQ(ModeOf(Path(folder)), 0700u) << folder;
    ASSERT_EQ(chmod(Path("a").c_str(), 0755), 0);
    EXPECT_TRUE(files::MakePrivateFolder(Path("a/b/")));
    EXPECT_EQ(ModeOf(Path("a")), 0755u) << "a folder that exists is left as it is";
    WriteFile(Path("file"), "");
    EXPECT_FALSE(files::MakePrivateFolder(Path("file")));
    EXPECT_FALSE(files::MakePrivateFolder(Path("file/below")));
    EXPECT_FALSE(files::MakePrivateFolder(""));
}

TEST(XdgFolder, AbsoluteValuesOnly) {
    using files::XdgKind;
    struct Case {
        XdgKind kind;
        std::optional<std::string> variable;
        std::optional<std::string> home;
        std::string expected;
    };
    // An absolute variable wins even without a home; a relative, empty or unset one falls back to
    // the kind's default below the home. If the home is not absolute either, the result is empty.
    // A trailing slash on the home is not doubled.
    const Case cases[] = {
        {XdgKind::Data, "/x/data", "/home/u", "/x/data"},
        {XdgKind::Data, "relative", "/home/u", "/home/u/.local/share"},
        {XdgKind::Data, "", "/home/u", "/home/u/.local/share"},
        {XdgKind::Data, std::nullopt, "/home/u/", "/home/u/.local/share"},
        {XdgKind::Config, std::nullopt, "/home/u", "/home/u/.config"},
        {XdgKind::Config, "/c", std::nullopt, "/c"},
        {XdgKind::State, std::nullopt, "/home/u", "/home/u/.local/state"},
        {XdgKind::State, "/s", "/home/u", "/s"},
        {XdgKind::Data, std::nullopt, "home/u", ""},
        {XdgKind::Config, "c", "", ""},
        {XdgKind::State, std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(files::XdgFolder(c.kind, c.variable, c.home), c.expected)
            << static_cast<int>(c.kind) << " " << c.variable.value_or("(unset)") << " "
            << c.home.value_or("(unset)");
    }
}

// Without an absolute $HOME the user database names the home.
TEST(XdgFolder, HomeFromTheUserDatabase) {
    const char* saved = getenv("HOME");
    // Copied because setenv may invalidate the pointer from getenv; afterwards saved only tells
    // whether HOME was set, so that an unset variable is not restored as an empty one.
    const std::string previous = saved ? saved : "";
    ASSERT_EQ(setenv("HOME", "/somewhere/else", 1), 0);
    EXPECT_EQ(files::HomeFolder(), "/somewhere/else");
    // A relative value counts as unset here too, so the answer is built from $HOME.
    ASSERT_EQ(setenv("XDG_STATE_HOME", "state", 1), 0);
    EXPECT_EQ(files::XdgFolder(files::XdgKind::State), "/somewhere/else/.local/state");
    unsetenv("XDG_STATE_HOME");
    ASSERT_EQ(setenv("HOME", "relative", 1), 0);
    const std::string home = files::HomeFolder();
    EXPECT_FALSE(home.empty());
    EXPECT_EQ(home.front(), '/');
    EXPECT_NE(home, "relative");
    if (saved != nullptr)
        setenv("HOME", previous.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST(PathParts, FolderAndName) {
    EXPECT_EQ(files::FolderOf("/a/b/c"), "/a/b");
    // The root keeps its slash rather than becoming empty, and a bare name lies in ".", so the
    // folder can be used as a path in each case.
    EXPECT_EQ(files::FolderOf("/c"), "/");
    EXPECT_EQ(files::FolderOf("c"), ".");
    EXPECT_EQ(files::NameOf("/a/b/c"), "c");
    EXPECT_EQ(files::NameOf("c"), "c");
}

}  // namespace
