/*
 * Tests how a command line is split into words and how WinExec starts a program from it.
 * SplitCommandLine has a table of its own; the other tests put a small shell script into a scratch
 * directory, start it through WinExec and read back the arguments, standard input and session it
 * recorded. The script runs on after WinExec returns, so a test waits for the recording before
 * comparing. Results of 32 and up count as started, lower ones tell why not. PATH and the working
 * directory steer the lookup, and the fixture restores both.
 */
#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/winexec.h"

namespace {

// Brackets make empty words and inner blanks visible: x, an empty word and y print as [x][][y].
std::string Words(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += "[" + word + "]";
    return text;
}

// Quotes may open in the middle of a word, so a"b c"d is the single word ab cd. Inside quotes a
// doubled quote stands for one literal quote, and an unclosed quote runs to the end of the line.
// Backslashes and shell characters are ordinary text.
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
        // Leaves the scratch directory before it is deleted; otherwise getcwd would fail in the
        // next SetUp.
        ASSERT_EQ(chdir(savedCwd_.c_str()), 0);
        const std::string command = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }

    // A program `name` in the scratch directory that writes its arguments, one per line in
    // brackets, then its standard input, its session and its process id into `name`.out.
    std::string Recorder(const std::string& name) {
        const std::string program = dir_ + "/" + name;
        std::ofstream script(program);
        // The script sets its own PATH because some tests reduce PATH to the scratch directory,
        // where readlink, cut and mv are not found. It writes to a .tmp file and renames it, so
        // .out appears only when complete. Field 6 of /proc/PID/stat is the session id; cut counts
        // blanks, so `name` must not contain one.
        script << "#!/bin/sh\n"
                  "out='"
               << program
               << ".out'\n"
                  "PATH=/usr/bin:/bin\n"
                  "{ for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n"
                  "  echo \"stdin $(readlink /proc/$$/fd/0)\"\n"
                  "  echo \"session $(cut -d' ' -f6 /proc/$$/stat) pid $$\"\n"
                  "  [ -e /proc/$$/fd/57 ] && echo \"inherited descriptor 57\"\n"
                  "} > \"$out.tmp\"\n"
                  "mv \"$out.tmp\" \"$out\"\n";
        // Closed before use, because Linux refuses to execute a file that is still open for
        // writing.
        script.close();
        EXPECT_EQ(chmod(program.c_str(), 0755), 0);
        return program;
    }

    // What the recorder wrote, once it has run (it runs detached, so wait for it).
    static std::string Recorded(const std::string& program) {
        const std::string out = program + ".out";
        // Waits at most 500 times 10 ms, about 5 seconds. If nothing appears, the result is an
        // empty string, so the caller's comparison fails instead of hanging.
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
    // A descriptor of ours without close-on-exec, as a library might leave one.
    ASSERT_EQ(dup2(STDERR_FILENO, 57), 57);
    // The editor setting, one blank, and the editor argument with its own leading blank.
    const std::string line = "\"" + editor + "\" --flag" + " " + " ALMIKO.SYN";
    EXPECT_GE(WinExec(line.c_str(), SW_SHOW), 32u);
    close(57);
    const std::string recorded = Recorded(editor);
    EXPECT_EQ(recorded.find("inherited"), std::string::npos) << recorded;
    EXPECT_EQ(Arguments(recorded), "[--flag]\n[ALMIKO.SYN]\n");
    EXPECT_NE(recorded.find("stdin /dev/null\n"), std::string::npos) << recorded;
    // A session of its own: its session id is its own process id.
    std::istringstream last(recorded.substr(recorded.find("session ")));
    // The line has the form "session N pid N"; word takes both labels in turn.
    std::string word, session, pid;
    last >> word >> session >> word >> pid;
    EXPECT_EQ(session, pid) << recorded;
}

TEST_F(WinExecTest, QuotesGroupAndNothingElseIsSpecial) {
    const std::string editor = Recorder("editor");
    // If a shell did run the touch commands, their file would land here, where the relative check
    // at the end looks for it.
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
    // Executable but without a #! line, so the kernel cannot start it. Expecting 11 also rules out
    // a fallback that hands such a file to a shell, as execvp does.
    std::ofstream(plain) << "echo not a program\n";
    const std::string notExecutable = dir_ + "/not-executable";
    std::ofstream(notExecutable) << "#!/bin/sh\n";
    ASSERT_EQ(chmod(plain.c_str(), 0755), 0);
    ASSERT_EQ(chmod(notExecutable.c_str(), 0644), 0);
    struct Failure {
        std::string line;
        unsigned expected;
    };
    const Failure cases[] = {
        {"almiko-no-such-program  ALMIKO.SYN", 2},
        {dir_ + "/missing ALMIKO.SYN", 2},
        {"\"" + notExecutable + "/below-a-file\"", 3},
        {"\"" + notExecutable + "\"", 5},
        {"\"" + dir_ + "\"", 5},
        {"\"" + plain + "\"", 11},
        {"", 2},
        {"   ", 2},
        {"\"\" ALMIKO.SYN", 2},
    };
    for (const Failure& c : cases) {
        EXPECT_EQ(WinExec(c.line.c_str(), SW_SHOW), c.expected) << c.line;
    }
    // Kept out of the table because a std::string cannot be built from a null pointer.
    EXPECT_EQ(WinExec(nullptr, SW_SHOW), 2u);
}

TEST_F(WinExecTest, NoZombieIsLeft) {
    ASSERT_GE(WinExec("true", SW_SHOW), 32u);
    ASSERT_EQ(WinExec("almiko-no-such-program", SW_SHOW), 2u);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int status = 0;
    errno = 0;
    // -1 with ECHILD means there is no child at all. A finished but uncollected child would return
    // its process id, and one still running would return 0.
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD) << "a child of ours is still there";
}

// Where no notepad exists, the desktop's editor opens the file: xdg-open gets its absolute
// name, and a day file that does not exist yet is created empty, as Notepad offers to.
TEST_F(WinExecTest, NotepadOpensTheDesktopsEditor) {
    const std::string xdgOpen = Recorder("xdg-open");
    // With only the scratch directory on PATH, no notepad or xdg-open installed on the machine can
    // be picked up.
    setenv("PATH", dir_.c_str(), 1);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    std::ofstream(dir_ + "/ALMIKO.HIS") << " 06.12.1917  Itsen\xE4isyysp\xE4iv\xE4\n";

    const char* lines[] = {"notepad.exe  ALMIKO.HIS", "NOTEPAD  ALMIKO.HIS",
                           "C:\\WINDOWS\\Notepad.Exe  ALMIKO.HIS"};
    for (const char* line : lines) {
        // An old recording would satisfy the wait at once and hide that the next start recorded
        // nothing.
        unlink((xdgOpen + ".out").c_str());
        EXPECT_GE(WinExec(line, SW_SHOW), 32u) << line;
        EXPECT_EQ(Arguments(Recorded(xdgOpen)), "[" + dir_ + "/ALMIKO.HIS]\n") << line;
    }
    std::ifstream his(dir_ + "/ALMIKO.HIS");
    std::string content((std::istreambuf_iterator<char>(his)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, " 06.12.1917  Itsen\xE4isyysp\xE4iv\xE4\n");

    unlink((xdgOpen + ".out").c_str());
    EXPECT_GE(WinExec("notepad.exe  ALMIKO.MUI", SW_SHOW), 32u);
    EXPECT_EQ(Arguments(Recorded(xdgOpen)), "[" + dir_ + "/ALMIKO.MUI]\n");
    struct stat info {};
    ASSERT_EQ(stat((dir_ + "/ALMIKO.MUI").c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 0);
}

TEST_F(WinExecTest, ARealNotepadWins) {
    const std::string notepad = Recorder("notepad.exe");
    const std::string xdgOpen = Recorder("xdg-open");
    setenv("PATH", dir_.c_str(), 1);
    EXPECT_GE(WinExec("notepad.exe  ALMIKO.SYN", SW_SHOW), 32u);
    EXPECT_EQ(Arguments(Recorded(notepad)), "[ALMIKO.SYN]\n");
    // Checked after the notepad recording has arrived. The real program also got the name as it
    // was given, not made absolute as for xdg-open.
    EXPECT_NE(access((xdgOpen + ".out").c_str(), F_OK), 0);
}

TEST_F(WinExecTest, NotepadWithoutXdgOpenFailsAndMakesNoFile) {
    setenv("PATH", dir_.c_str(), 1);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    EXPECT_EQ(WinExec("notepad.exe  ALMIKO.SYN", SW_SHOW), 2u);
    // The empty file may be created only when there is a program to open it.
    EXPECT_NE(access("ALMIKO.SYN", F_OK), 0);
}

}  // namespace
