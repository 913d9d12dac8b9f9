#include "system/winexec.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "system/failure_report.h"

namespace {

std::string Words(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += "[" + word + "]";
    return text;
}

TEST(SplitCommandLine, BlanksSeparateQuotesGroup) {
    struct Split {
        const char* line;
        std::vector<std::string> expected;
    };
    const Split cases[] = {
        {"notepad.exe  ALMIKO.SYN", {"notepad.exe", "ALMIKO.SYN"}},
        {" \t/usr/bin/gedit --new-window \t ALMIKO.HIS ",
         {"/usr/bin/gedit", "--new-window", "ALMIKO.HIS"}},
        {"\"/opt/my editor/bin/ed\"  ALMIKO.NIM", {"/opt/my editor/bin/ed", "ALMIKO.NIM"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"x \"\" y", {"x", "", "y"}},
        {"\"open to the end", {"open to the end"}},
        {"C:\\WINDOWS\\NOTEPAD.EXE file", {"C:\\WINDOWS\\NOTEPAD.EXE", "file"}},
        {"ed a;rm -rf / $(id) `id` * | >x",
         {"ed", "a;rm", "-rf", "/", "$(id)", "`id`", "*", "|", ">x"}},
        {"", {}},
        {" \t ", {}},
    };
    for (const Split& c : cases) {
        const auto got = platform::SplitCommandLine(c.line);
        EXPECT_EQ(got, c.expected) << "line: " << c.line << "\nexpected " << Words(c.expected)
                                   << "\ngot      " << Words(got);
    }
}

// Makes descriptor fd one that a started program could inherit (open, without close-on-exec) for
// the life of this object, and puts it back as it was afterwards.
class Inheritable {
  public:
    explicit Inheritable(int fd) : fd_(fd), flags_(fcntl(fd, F_GETFD)) {
        if (flags_ < 0)
            opened_ = dup2(STDERR_FILENO, fd) == fd;
        else
            fcntl(fd, F_SETFD, flags_ & ~FD_CLOEXEC);
    }
    ~Inheritable() {
        if (opened_)
            close(fd_);
        else if (flags_ >= 0)
            fcntl(fd_, F_SETFD, flags_);
    }
    Inheritable(const Inheritable&) = delete;
    Inheritable& operator=(const Inheritable&) = delete;

  private:
    int fd_;
    int flags_;
    bool opened_ = false;
};

// A scratch directory with a stand-in program that records how it was started.
class WinExecTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/almiko winexec-XXXXXX";  // a blank in the path on purpose
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        const char* path = getenv("PATH");
        savedPath_ = path ? path : "";
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd_ = cwd;
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        ASSERT_EQ(chdir(savedCwd_.c_str()), 0);
        const std::string command = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }

    // A program `name` in the scratch directory that writes its arguments, one per line in
    // brackets, then its standard input, its session and its process id into `name`.out.
    std::string Recorder(const std::string& name) {
        std::string program = dir_ + "/" + name;
        std::ofstream script(program);
        script
            << "#!/bin/sh\n"
               "out='"
            << program
            << ".out'\n"
               "PATH=/usr/bin:/bin\n"
               // First, before the shell opens anything of its own.
               "for fd in 3 4 57; do [ -e /proc/$$/fd/$fd ] && inherited=\"$inherited $fd\"; done\n"
               "{ for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n"
               "  echo \"stdin $(readlink /proc/$$/fd/0)\"\n"
               "  echo \"session $(cut -d' ' -f6 /proc/$$/stat) pid $$\"\n"
               "  [ -n \"$inherited\" ] && echo \"inherited descriptors$inherited\"\n"
               "} > \"$out.tmp\"\n"
               "mv \"$out.tmp\" \"$out\"\n";
        script.close();
        EXPECT_EQ(chmod(program.c_str(), 0755), 0);
        return program;
    }

    // What the recorder wrote, once it has run (it runs detached, so wait for it).
    static std::string Recorded(const std::string& program) {
        const std::string out = program + ".out";
        for (int i = 0; i < 500 && access(out.c_str(), F_OK) != 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(out);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The argument lines of a recording.
    static std::string Arguments(const std::string& recorded) {
        return recorded.substr(0, recorded.find("stdin "));
    }

    std::string dir_;
    std::string savedPath_;
    std::string savedCwd_;
};

TEST_F(WinExecTest, EditorWithItsOwnArgumentsGetsTheFileName) {
    const std::string editor = Recorder("editor");
    // Descriptors of ours without close-on-exec, as a library might leave them: the lowest one a
    // program could inherit, the next, and a high one.
    std::string recorded;
    {
        const Inheritable lowest(3), next(4), high(57);
        // The editor setting, one blank, and the editor argument with its own leading blank.
        const std::string line = "\"" + editor + "\" --flag" + " " + " ALMIKO.SYN";
        EXPECT_GE(WinExec(line.c_str(), SW_SHOW), 32u);
        recorded = Recorded(editor);
    }
    EXPECT_EQ(recorded.find("inherited"), std::string::npos) << recorded;
    EXPECT_EQ(Arguments(recorded), "[--flag]\n[ALMIKO.SYN]\n");
    EXPECT_NE(recorded.find("stdin /dev/null\n"), std::string::npos) << recorded;
    // A session of its own: its session id is its own process id.
    std::istringstream last(recorded.substr(recorded.find("session ")));
    std::string word, session, pid;
    last >> word >> session >> word >> pid;
    EXPECT_EQ(session, pid) << recorded;
}

TEST_F(WinExecTest, QuotesGroupAndNothingElseIsSpecial) {
    const std::string editor = Recorder("editor");
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    const std::string line =
        "\"" + editor + "\" \"a b\" x; touch pwned && touch $(touch pwned) `touch pwned` * \"\"";
    EXPECT_GE(WinExec(line.c_str(), SW_SHOWNORMAL), 32u);
    EXPECT_EQ(Arguments(Recorded(editor)),
              "[a b]\n[x;]\n[touch]\n[pwned]\n[&&]\n[touch]\n[$(touch]\n[pwned)]\n[`touch]\n"
              "[pwned`]\n[*]\n[]\n");
    EXPECT_NE(access("pwned", F_OK), 0);
}

TEST_F(WinExecTest, ProgramIsLookedUpOnPath) {
    const std::string editor = Recorder("almiko-test-editor");
    setenv("PATH", ("/nonexistent:" + dir_).c_str(), 1);
    EXPECT_GE(WinExec("almiko-test-editor  ALMIKO.MUI", SW_SHOW), 32u);
    EXPECT_EQ(Arguments(Recorded(editor)), "[ALMIKO.MUI]\n");
}

TEST_F(WinExecTest, ProgramsThatCannotStart) {
    const std::string plain = dir_ + "/plain";
    std::ofstream(plain) << "echo not a program\n";
    const std::string notExecutable = dir_ + "/not-executable";
    std::ofstream(notExecutable) << "#!/bin/sh\n";
    ASSERT_EQ(chmod(plain.c_str(), 0755), 0);
    ASSERT_EQ(chmod(notExecutable.c_str(), 0644), 0);
    struct Failure {
        std::string line;
        unsigned expected;
        std::string why;  // LastStartError
    };
    const std::string missing = platform::SystemErrorText(ENOENT);
    const Failure cases[] = {
        {"almiko-no-such-program  ALMIKO.SYN", 2, missing},
        {dir_ + "/missing ALMIKO.SYN", 2, missing},
        {"\"" + notExecutable + "/below-a-file\"", 3, platform::SystemErrorText(ENOTDIR)},
        {"\"" + notExecutable + "\"", 5, platform::SystemErrorText(EACCES)},
        {"\"" + dir_ + "\"", 5, platform::SystemErrorText(EACCES)},
        {"\"" + plain + "\"", 11, platform::SystemErrorText(ENOEXEC)},
        {"", 2, "tyhjä komento"},
        {"   ", 2, "tyhjä komento"},
        {"\"\" ALMIKO.SYN", 2, "tyhjä komento"},
    };
    for (const Failure& c : cases) {
        EXPECT_EQ(WinExec(c.line.c_str(), SW_SHOW), c.expected) << c.line;
        EXPECT_EQ(platform::LastStartError(), c.why) << c.line;
    }
    EXPECT_EQ(WinExec(nullptr, SW_SHOW), 2u);
}

// Waits until every started program has ended and been collected, woken by the descriptor of
// their ends; the failures seen on the way.
std::vector<platform::StartFailure> CollectAll() {
    std::vector<platform::StartFailure> failures;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        platform::StartedPrograms state = platform::ReapStartedPrograms();
        for (platform::StartFailure& failure : state.failures)
            failures.push_back(std::move(failure));
        if (!state.running)
            return failures;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ends{platform::ProgramEndDescriptor(), POLLIN, 0};
        int ready = 0;
        do {  // SIGCHLD itself, where it is watched, breaks the wait
            ready = poll(&ends, 1, static_cast<int>(std::max<long>(0, left.count())));
        } while (ready < 0 && errno == EINTR);
        if (ready != 1) {
            ADD_FAILURE() << "a started program did not end, or its end was not told";
            return failures;
        }
    }
}

int ReapAll() {
    return static_cast<int>(CollectAll().size());
}

// Whether the descriptor of the programs' ends is readable now.
bool EndTold() {
    pollfd ends{platform::ProgramEndDescriptor(), POLLIN, 0};
    return poll(&ends, 1, 0) == 1;
}

TEST_F(WinExecTest, NoZombieIsLeft) {
    ASSERT_GE(WinExec("true", SW_SHOW), 32u);
    ASSERT_EQ(WinExec("almiko-no-such-program", SW_SHOW), 2u);
    EXPECT_EQ(ReapAll(), 0);
    int status = 0;
    errno = 0;
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD) << "a child of ours is still there";
}

// A program that ends with a failure status, or is ended by a signal, in its first seconds is
// one that could not start; one that ends well is not. Its end is told at once through its
// pidfd, or through SIGCHLD where the kernel has no pidfds.
TEST_F(WinExecTest, FailureInTheFirstSecondsIsCounted) {
    const struct {
        const char* line;
        int failures;
    } cases[] = {
        {"/bin/sh -c \"exit 0\"", 0},
        {"/bin/sh -c \"exit 1\"", 1},
        {"/bin/sh -c \"exit 255\"", 1},
        {"/bin/sh -c \"kill -SEGV $$\"", 1},
    };
    for (const bool withoutPidfds : {false, true}) {
        platform::WatchWithoutPidfdsForTesting(withoutPidfds);
        for (const auto& c : cases) {
            ASSERT_GE(WinExec(c.line, SW_SHOW), 32u) << c.line;
            EXPECT_EQ(ReapAll(), c.failures) << c.line << (withoutPidfds ? " (SIGCHLD)" : "");
        }
    }
    platform::WatchWithoutPidfdsForTesting(false);
}

// A failure names the command line it was started with and how it ended.
TEST_F(WinExecTest, AFailureNamesItsCommandAndItsEnd) {
    const char* line = "/bin/sh -c \"exit 4\"";
    ASSERT_GE(WinExec(line, SW_SHOW), 32u);
    const std::vector<platform::StartFailure> failures = CollectAll();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].command, line);
    EXPECT_EQ(platform::DescribeEnd(failures[0].status), "poistumiskoodi 4");
    EXPECT_EQ(platform::DescribeEnd(0x000b), "signaali 11 (" + platform::SignalText(SIGSEGV) + ")");
}

// While a started program runs, nothing wakes the event loop; its end does, once.
TEST_F(WinExecTest, ARunningProgramWakesNothingUntilItEnds) {
    const std::string fifo = dir_ + "/go";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string line = "/bin/sh -c \"read x < '" + fifo + "'\"";
    for (const bool withoutPidfds : {false, true}) {
        SCOPED_TRACE(withoutPidfds ? "SIGCHLD" : "pidfd");
        platform::WatchWithoutPidfdsForTesting(withoutPidfds);
        ASSERT_GE(WinExec(line.c_str(), SW_SHOW), 32u);
        EXPECT_TRUE(platform::ReapStartedPrograms().running);
        EXPECT_FALSE(EndTold()) << "told of an end while the program runs";
        std::ofstream(fifo) << "go\n";
        EXPECT_EQ(ReapAll(), 0);
        EXPECT_FALSE(EndTold()) << "still told after the program was collected";
    }
    platform::WatchWithoutPidfdsForTesting(false);
}

// One that fails only after its first seconds is the editor's own business: not counted.
TEST_F(WinExecTest, FailureAfterTheWatchIsNotCounted) {
    const std::string fifo = dir_ + "/go";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string line = "/bin/sh -c \"read x < '" + fifo + "'; exit 1\"";
    ASSERT_GE(WinExec(line.c_str(), SW_SHOW), 32u);
    platform::StartedPrograms state;
    for (int i = 0; i < 1000; ++i) {
        state = platform::ReapStartedPrograms();
        if (!state.watching)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(state.watching);
    EXPECT_TRUE(state.running);
    std::ofstream(fifo) << "go\n";
    EXPECT_EQ(ReapAll(), 0);
}

// The desktop's editor is found through GIO, which reads the XDG folders once per process: each
// case runs in a child process of its own with its own environment, and reports WinExec's
// answer, and a failure seen in the editor's first seconds as 99, in its exit status.
class DesktopEditorTest : public WinExecTest {
  protected:
    void SetUp() override {
        WinExecTest::SetUp();
        for (const char* folder : {"/data/applications", "/config", "/system", "/bin"})
            std::filesystem::create_directories(dir_ + folder);
        std::ofstream(dir_ + "/ALMIKO.SYN") << " 07.12.1928  Noam Chomsky, kielitieteilij\xE4\n";
        std::ofstream(dir_ + "/ALMIKO.HIS") << " 24.12.1914  Joulurauha\n\x1A roskaa\n";
    }

    // A desktop entry in the user's applications folder (exec quoted as Exec lines quote).
    void Entry(const std::string& id, const std::string& exec, bool terminal = false) {
        std::ofstream(dir_ + "/data/applications/" + id)
            << "[Desktop Entry]\nType=Application\nName=" << id << "\nExec=" << exec
            << "\nTerminal=" << (terminal ? "true" : "false") << "\nMimeType=text/plain;\n";
    }
    void DefaultTextEditor(const std::string& id) {
        std::ofstream(dir_ + "/config/mimeapps.list")
            << "[Default Applications]\ntext/plain=" << id << "\n";
    }
    // A recorder in the test's own bin folder, which is all of PATH in the child.
    std::string BinRecorder(const std::string& name) { return Recorder("bin/" + name); }

    struct Environment {
        std::string visual, editor;
    };

    int Run(const std::string& line, const Environment& environment = {}) {
        const pid_t child = fork();
        if (child == 0) {
            setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
            setenv("XDG_DATA_DIRS", (dir_ + "/system").c_str(), 1);
            setenv("XDG_CONFIG_DIRS", (dir_ + "/system").c_str(), 1);
            setenv("PATH", (dir_ + "/bin").c_str(), 1);
            setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir_ + "/no-bus").c_str(), 1);
            unsetenv("DISPLAY");
            unsetenv("VISUAL");
            unsetenv("EDITOR");
            if (!environment.visual.empty())
                setenv("VISUAL", environment.visual.c_str(), 1);
            if (!environment.editor.empty())
                setenv("EDITOR", environment.editor.c_str(), 1);
            if (chdir(dir_.c_str()) != 0)
                _exit(120);
            const unsigned result = WinExec(line.c_str(), SW_SHOW);
            std::ofstream(dir_ + "/why") << (result < 32 ? platform::LastStartError() : "");
            _exit(ReapAll() > 0 ? 99 : static_cast<int>(result));
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }
};

// Notepad in any spelling, with or without its switches, opens the file in the text/plain
// default: the file's absolute path, whatever its content looks like, and a missing file is
// handed over as a path without being made.
TEST_F(DesktopEditorTest, NotepadOpensTheTextPlainDefault) {
    const std::string editor = BinRecorder("standin");
    Entry("standin.desktop", "\"" + editor + "\" --open %F");
    DefaultTextEditor("standin.desktop");
    const struct {
        const char* line;
        const char* file;
    } cases[] = {
        {"notepad.exe  ALMIKO.SYN", "ALMIKO.SYN"},                  // looks like CSV
        {"NOTEPAD  ALMIKO.HIS", "ALMIKO.HIS"},                      // holds a Ctrl-Z
        {"C:\\WINDOWS\\Notepad.Exe /A  ALMIKO.NIM", "ALMIKO.NIM"},  // does not exist
        {"notepad.exe /a /P  \"omat tiedostot/ALMIKO.MUI\"", "omat tiedostot/ALMIKO.MUI"},
    };
    for (const auto& c : cases) {
        unlink((editor + ".out").c_str());
        EXPECT_EQ(Run(c.line), 33) << c.line;
        EXPECT_EQ(Arguments(Recorded(editor)), "[--open]\n[" + dir_ + "/" + c.file + "]\n")
            << c.line;
    }
    EXPECT_NE(access((dir_ + "/ALMIKO.NIM").c_str(), F_OK), 0) << "no day file is made";
    std::ifstream his(dir_ + "/ALMIKO.HIS");
    const std::string content((std::istreambuf_iterator<char>(his)),
                              std::istreambuf_iterator<char>());
    EXPECT_EQ(content, " 24.12.1914  Joulurauha\n\x1A roskaa\n");
}

// Without a default: $VISUAL, then $EDITOR, in a terminal; then an editor on PATH. With
// nothing at all, WinExec says the program was not found. A default whose program is gone
// counts as none.
TEST_F(DesktopEditorTest, FallsBackToTheEnvironmentThenToPath) {
    const std::string terminal = BinRecorder("xterm");
    const std::string gedit = BinRecorder("gedit");
    const std::string line = "notepad.exe  ALMIKO.SYN";
    const std::string file = dir_ + "/ALMIKO.SYN";

    Entry("gone.desktop", "\"" + dir_ + "/no-such-editor\" %f");
    DefaultTextEditor("gone.desktop");
    EXPECT_EQ(Run(line, {"vis -n", "ed"}), 33);
    EXPECT_EQ(Arguments(Recorded(terminal)), "[-e]\n[vis]\n[-n]\n[" + file + "]\n");
    unlink((terminal + ".out").c_str());

    EXPECT_EQ(Run(line, {"", "'my ed' 50%"}), 33);
    EXPECT_EQ(Arguments(Recorded(terminal)), "[-e]\n[my ed]\n[50%]\n[" + file + "]\n");
    unlink((terminal + ".out").c_str());

    unlink(terminal.c_str());
    EXPECT_EQ(Run(line, {"vis", ""}), 33) << "no terminal for $VISUAL: an editor on PATH";
    EXPECT_EQ(Arguments(Recorded(gedit)), "[" + file + "]\n");

    unlink(gedit.c_str());
    EXPECT_EQ(Run(line), 2);
    EXPECT_EQ(Run("notepad.exe"), 2);
}

// Why the last Run's WinExec could not start its program.
std::string Why(const std::string& dir) {
    std::ifstream in(dir + "/why");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A default that needs a terminal where none is installed gives way to the next editor; with
// none, the reason says what is missing.
TEST_F(DesktopEditorTest, ADefaultThatNeedsATerminalGivesWayToTheNextEditor) {
    const std::string inTerminal = BinRecorder("termeditor");
    const std::string gedit = BinRecorder("gedit");
    const std::string line = "notepad.exe  ALMIKO.SYN";
    Entry("termeditor.desktop", "\"" + inTerminal + "\" %f", true);
    DefaultTextEditor("termeditor.desktop");
    EXPECT_EQ(Run(line, {"vis", "ed"}), 33);
    EXPECT_EQ(Arguments(Recorded(gedit)), "[" + dir_ + "/ALMIKO.SYN]\n");
    EXPECT_NE(access((inTerminal + ".out").c_str(), F_OK), 0) << "started without a terminal";

    unlink(gedit.c_str());
    const struct {
        bool withDefault;
        Environment environment;
        const char* why;
    } cases[] = {
        {true,
         {"vis", ""},
         "työpöydän tekstieditori termeditor.desktop tarvitsee päätteen, eikä päätettä ole "
         "asennettu"},
        {false,
         {"", "ed -s"},
         "editori ed -s ($EDITOR) tarvitsee päätteen, eikä päätettä ole asennettu"},
        {false, {}, "työpöydän tekstieditoria ei löytynyt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        if (!c.withDefault)
            unlink((dir_ + "/config/mimeapps.list").c_str());
        EXPECT_EQ(Run(line, c.environment), 2);
        EXPECT_EQ(Why(dir_), c.why);
    }
}

// An editor that fails at once is seen through the launcher as well.
TEST_F(DesktopEditorTest, DefaultThatFailsAtOnceIsSeen) {
    std::ofstream(dir_ + "/bin/broken") << "#!/bin/sh\nexit 3\n";
    ASSERT_EQ(chmod((dir_ + "/bin/broken").c_str(), 0755), 0);
    Entry("broken.desktop", "\"" + dir_ + "/bin/broken\" %f");
    DefaultTextEditor("broken.desktop");
    EXPECT_EQ(Run("notepad.exe  ALMIKO.SYN"), 99);
}

TEST_F(WinExecTest, ARealNotepadWins) {
    const std::string notepad = Recorder("notepad.exe");
    setenv("PATH", dir_.c_str(), 1);
    EXPECT_GE(WinExec("notepad.exe /A  ALMIKO.SYN", SW_SHOW), 32u);
    EXPECT_EQ(Arguments(Recorded(notepad)), "[/A]\n[ALMIKO.SYN]\n");
    ReapAll();
}

}  // namespace
