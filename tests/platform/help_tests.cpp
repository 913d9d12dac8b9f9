// WinHelp: the help document in the built-in viewer, found where it is installed, and a
// message in the viewer when it is missing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fixture.h"

namespace {

// Runs WinHelp against a live main window and checks which page the viewer was given. SetUp makes
// a fresh scratch directory the current one, so a bare document name resolves there; a test writes
// its documents with Write, calls WinHelp and reads the page back through Shown. Because Shown
// returns the page's HTML and not its rendered text, tests can look for tags as well as words. The
// viewer is reached through free functions rather than the fixture, so TearDown has to close it
// between tests.
class HelpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = fixture::ShowTestWindow(app);
        ASSERT_NE(window, nullptr);
        previous = std::filesystem::current_path();
        // mkdtemp replaces the X's in place, so the pattern must be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/almiko-help-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        std::filesystem::current_path(directory);
    }
    void TearDown() override {
        WinHelp(window->HWindow, "ALMIKO.HLP", HELP_QUIT, 0);
        // The process leaves the scratch directory before it is removed; otherwise current_path()
        // in the next SetUp would fail on a directory that no longer exists.
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(directory);
    }
    void Write(const std::filesystem::path& path, const std::string& html) {
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream is closed at the end of the statement, so the whole document is on
        // disk before WinHelp looks for it.
        std::ofstream(path) << html;
    }
    std::string Shown() {
        std::string text;
        // The marker contains none of the texts the tests search for, so a closed viewer fails
        // those searches and shows up plainly in the failure message.
        return platform::HelpViewerShown(&text) ? text : "(not shown)";
    }

    fixture::TTestApp app;
    fixture::TTestWindow* window = nullptr;
    std::filesystem::path previous;
    std::filesystem::path directory;
};

TEST_F(HelpTest, TheIndexOpensTheDocumentOfTheCurrentDirectoryAndQuitClosesIt) {
    Write(directory / "ALMIKO.HLP",
          "<html><head><title>Almikon ohje</title></head>"
          "<body><h1>Sisällys</h1></body></html>");
    EXPECT_TRUE(WinHelp(window->HWindow, "ALMIKO.HLP", HELP_INDEX, 0));
    EXPECT_NE(Shown().find("Sisällys"), std::string::npos) << Shown();
    EXPECT_TRUE(WinHelp(window->HWindow, "ALMIKO.HLP", HELP_QUIT, 0));
    EXPECT_FALSE(platform::HelpViewerShown(nullptr));
}

TEST_F(HelpTest, AHelpDirectoryIsLookedInWhenTheCurrentDirectoryHasNoDocument) {
    Write(directory / "share" / "ALMIKO.HLP", "<html><body>Toisaalla</body></html>");
    SetHelpDirectory((directory / "share").c_str());
    EXPECT_TRUE(WinHelp(window->HWindow, "ALMIKO.HLP", HELP_INDEX, 0));
    EXPECT_NE(Shown().find("Toisaalla"), std::string::npos) << Shown();
    // The current directory comes first.
    Write(directory / "ALMIKO.HLP", "<html><body>Täällä</body></html>");
    // The viewer is still open from the first call, so this also checks that a new request
    // replaces the page shown.
    EXPECT_TRUE(WinHelp(window->HWindow, "ALMIKO.HLP", HELP_INDEX, 0));
    EXPECT_NE(Shown().find("Täällä"), std::string::npos) << Shown();
}

TEST_F(HelpTest, AMissingDocumentIsToldInFinnish) {
    // The call reports failure, yet the viewer still opens, with the message as its page.
    EXPECT_FALSE(WinHelp(window->HWindow, "EI_OLE.HLP", HELP_INDEX, 0));
    EXPECT_NE(Shown().find("Ohjetiedostoa <b>EI_OLE.HLP</b> ei löydy."), std::string::npos)
        << Shown();
}

// A help document in the day-file folder that is no regular file of sane size is passed over
// for the installed one, and nothing waits on it or reads it whole.
TEST_F(HelpTest, ADocumentThatIsNoSaneFileGivesWayToTheInstalledOne) {
    Write(directory / "installed" / "ALMIKO.HLP", "<html><body>Asennettu</body></html>");
    SetHelpDirectory((directory / "installed").c_str());
    const std::filesystem::path days = directory / "days";
    std::filesystem::create_directories(days);
    const std::string document = (days / "ALMIKO.HLP").string();

    // First a good document at the given path, to show that this path wins over the installed one;
    // without it the later checks would pass even if the path were ignored.
    Write(days / "ALMIKO.HLP", "<html><body>Omani</body></html>");
    EXPECT_TRUE(WinHelp(window->HWindow, document.c_str(), HELP_INDEX, 0));
    EXPECT_NE(Shown().find("Omani"), std::string::npos) << Shown();

    std::filesystem::remove(days / "ALMIKO.HLP");
    ASSERT_EQ(mkfifo(document.c_str(), 0600), 0);
    // The FIFO has no writer, so an ordinary blocking open for reading would hang the test here
    // instead of failing it.
    EXPECT_TRUE(WinHelp(window->HWindow, document.c_str(), HELP_INDEX, 0));
    EXPECT_NE(Shown().find("Asennettu"), std::string::npos) << Shown();

    std::filesystem::remove(days / "ALMIKO.HLP");
    std::filesystem::create_directory(days / "ALMIKO.HLP");
    EXPECT_TRUE(WinHelp(window->HWindow, document.c_str(), HELP_INDEX, 0));
    EXPECT_NE(Shown().find("Asennettu"), std::string::npos) << Shown();

    // A sparse gigabyte takes no room on the disk, and must take none in memory either.
    std::filesystem::remove(days / "ALMIKO.HLP");
    { std::ofstream(document) << "<html><body>Iso</body></html>"; }
    // The file still begins with a complete page, so a reader that took just the first part would
    // show "Iso" and fail the check.
    std::filesystem::resize_file(document, std::uintmax_t{1} << 30);
    EXPECT_TRUE(WinHelp(window->HWindow, document.c_str(), HELP_INDEX, 0));
    EXPECT_NE(Shown().find("Asennettu"), std::string::npos) << Shown();
}

// Pictures that are FIFOs, devices or huge are left out of the page before the viewer sees it.
TEST_F(HelpTest, PicturesThatCouldStopTheProgramAreLeftOut) {
    ASSERT_EQ(mkfifo((directory / "putki.png").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (directory / "nolla.png").c_str()), 0);
    Write(directory / "ALMIKO.HLP",
          "<html><body><h1>Kuvat</h1><img src=\"putki.png\" alt=\"Putki\">"
          "<img src=\"nolla.png\" alt=\"Nolla\"></body></html>");
    EXPECT_TRUE(WinHelp(window->HWindow, "ALMIKO.HLP", HELP_INDEX, 0));
    // This would also hold with no viewer open; the two checks after it, for the alt texts, prove
    // that the page is there.
    EXPECT_EQ(Shown().find("<img"), std::string::npos) << Shown();
    EXPECT_NE(Shown().find("Putki"), std::string::npos) << Shown();
    EXPECT_NE(Shown().find("Nolla"), std::string::npos) << Shown();
}

// The viewer opens over the window that asked for it.
TEST_F(HelpTest, TheViewerOpensOverItsOwner) {
    Write(directory / "ALMIKO.HLP", "<html><body>Ohje</body></html>");
    Fl_Window* owner = fixture::WindowOf(window);
    ASSERT_NE(owner, nullptr);
    owner->position(40, 30);
    EXPECT_TRUE(WinHelp(window->HWindow, "ALMIKO.HLP", HELP_INDEX, 0));
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(platform::HelpViewerBox(x, y, w, h));
    int sx = 0, sy = 0, sw = 0, sh = 0;
    Fl::screen_work_area(sx, sy, sw, sh);
    // Centred on the owner, then kept inside the work area. With the owner at 40 and 614 wide, a
    // viewer 800 wide would start at 40 - 93 = -53 and is moved to sx. The outer max makes the
    // left edge win when the viewer is wider than the work area.
    const int wantX = std::max(sx, std::min(owner->x() + (owner->w() - w) / 2, sx + sw - w));
    const int wantY = std::max(sy, std::min(owner->y() + (owner->h() - h) / 2, sy + sh - h));
    EXPECT_EQ(x, wantX);
    EXPECT_EQ(y, wantY);
}

}  // namespace
