// The system's error texts in the lines on standard error are Finnish where the system has its
// Finnish texts, and the system's own otherwise.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/system/failure_report.h"
#include "platform/system/started_programs.h"
#include "platform/system/winexec.h"
#include "tests/scratch_folder.h"

namespace {

// Points the system's locales at a folder of the test's own for the test's length.
class FailureTextTest : public ScratchFolderTest {
  protected:
    void UseLocalesIn(const std::filesystem::path& folder) { setenv("LOCPATH", folder.c_str(), 1); }
    void TearDown() override {
        unsetenv("LOCPATH");
        ScratchFolderTest::TearDown();
    }
};

TEST_F(FailureTextTest, FinnishWhereTheSystemHasFinnish) {
    const std::filesystem::path locales = Folder() / "locales";
    std::filesystem::create_directories(locales);
    const std::string make =
        "localedef -i fi_FI -f UTF-8 '" + (locales / "fi_FI.UTF-8").string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0) << "localedef and the fi_FI locale source are needed";
    UseLocalesIn(locales);
    EXPECT_EQ(platform::SystemErrorText(ENOENT), "Tiedostoa tai hakemistoa ei ole");
    EXPECT_EQ(platform::SystemErrorText(EACCES), "Lupa evätty");
    EXPECT_EQ(platform::SignalText(SIGSEGV), "Muistialueen ylitys");
    // As the lines of an editor that cannot start and of one that ended at once have them.
    EXPECT_EQ(WinExec("almiko-no-such-program  ALMIKO.SYN", SW_SHOW), 2u);
    EXPECT_EQ(platform::LastStartError(), "Tiedostoa tai hakemistoa ei ole");
    EXPECT_EQ(platform::DescribeEnd(0x000b), "signaali 11 (Muistialueen ylitys)");
    // The program's own locale stays as it was.
    EXPECT_STREQ(std::strerror(ENOENT), "No such file or directory");
}

TEST_F(FailureTextTest, TheSystemsOwnWithoutFinnish) {
    UseLocalesIn(Folder());  // holds no locale
    EXPECT_EQ(platform::SystemErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(platform::SignalText(SIGSEGV), "Segmentation fault");
}

}  // namespace
