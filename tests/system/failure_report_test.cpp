// The system's error texts in the lines on standard error are Finnish where the system has its
// Finnish texts, and the system's own otherwise.
#include "system/failure_report.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "system/started_programs.h"
#include "system/winexec.h"
#include "tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// What texts() gives in a child process that finds the system's locales in the folder only. The
// system's locale loader keeps its copy of that folder's name for good, which the leak check
// would take for a leak of ours; the child ends without that check.
std::string WithLocalesIn(const fs::path& folder, const std::function<std::string()>& texts) {
    int ends[2];
    if (pipe(ends) != 0)
        return "(no pipe)";
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        setenv("LOCPATH", folder.c_str(), 1);
        const std::string said = texts();
        [[maybe_unused]] const ssize_t written = write(ends[1], said.data(), said.size());
        _exit(0);
    }
    close(ends[1]);
    std::string said;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(ends[0], buffer, sizeof buffer)) > 0)
        said.append(buffer, static_cast<std::size_t>(got));
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return said;
}

// The texts the lines use, one per line: two error numbers, a signal, an editor that cannot
// start and one that ended at a signal.
std::string Texts() {
    std::string texts = platform::SystemErrorText(ENOENT) + "\n" +
                        platform::SystemErrorText(EACCES) + "\n" + platform::SignalText(SIGSEGV) +
                        "\n";
    WinExec("almiko-no-such-program  ALMIKO.SYN", SW_SHOW);
    texts += platform::LastStartError() + "\n" + platform::DescribeEnd(0x000b) + "\n";
    // The program's own locale stays as it was.
    texts += std::strerror(ENOENT);
    return texts;
}

class FailureTextTest : public ScratchFolderTest {};

TEST_F(FailureTextTest, FinnishWhereTheSystemHasFinnish) {
    const fs::path locales = Folder() / "locales";
    fs::create_directories(locales);
    const std::string make =
        "localedef -i fi_FI -f UTF-8 '" + (locales / "fi_FI.UTF-8").string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0) << "localedef and the fi_FI locale source are needed";
    EXPECT_EQ(WithLocalesIn(locales, Texts),
              "Tiedostoa tai hakemistoa ei ole\n"
              "Lupa evätty\n"
              "Muistialueen ylitys\n"
              "Tiedostoa tai hakemistoa ei ole\n"
              "signaali 11 (Muistialueen ylitys)\n"
              "No such file or directory");
}

TEST_F(FailureTextTest, TheSystemsOwnWithoutFinnish) {
    EXPECT_EQ(WithLocalesIn(Folder(), Texts),  // holds no locale
              "No such file or directory\n"
              "Permission denied\n"
              "Segmentation fault\n"
              "No such file or directory\n"
              "signaali 11 (Segmentation fault)\n"
              "No such file or directory");
}

}  // namespace
