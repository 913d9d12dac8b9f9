// WinHelp: the help document in the built-in viewer, found where it is installed, and a
// message in the viewer when it is missing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "system/failure_report.h"
#include "system/help_document.h"

namespace {

// 16 x 16 pictures of one colour each: a PNG in red (d0 10 20), a JPEG in blue (10 30 d0).
const std::string kRedPng(
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x10\x00\x00"
    "\x00\x10\x08\x02\x00\x00\x00\x90\x91\x68\x36\x00\x00\x00\x16\x49\x44\x41\x54\x78\xDA\x63"
    "\xB8\x20\xA0\x40\x12\x62\x18\xD5\x30\xAA\x61\xF8\x6A\x00\x00\xCA\x08\x00\x10\x9A\xFE\xF2"
    "\x69\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
    79);
const std::string kBlueJpeg(
    "\xFF\xD8\xFF\xE0\x00\x10\x4A\x46\x49\x46\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xDB"
    "\x00\x43\x00\x03\x02\x02\x03\x02\x02\x03\x03\x03\x03\x04\x03\x03\x04\x05\x08\x05\x05\x04"
    "\x04\x05\x0A\x07\x07\x06\x08\x0C\x0A\x0C\x0C\x0B\x0A\x0B\x0B\x0D\x0E\x12\x10\x0D\x0E\x11"
    "\x0E\x0B\x0B\x10\x16\x10\x11\x13\x14\x15\x15\x15\x0C\x0F\x17\x18\x16\x14\x18\x12\x14\x15"
    "\x14\xFF\xDB\x00\x43\x01\x03\x04\x04\x05\x04\x05\x09\x05\x05\x09\x14\x0D\x0B\x0D\x14\x14"
    "\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14"
    "\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14\x14"
    "\x14\x14\x14\x14\xFF\xC0\x00\x11\x08\x00\x10\x00\x10\x03\x01\x11\x00\x02\x11\x01\x03\x11"
    "\x01\xFF\xC4\x00\x15\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x08\xFF\xC4\x00\x14\x10\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\xFF\xC4\x00\x16\x01\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x07\x08\xFF\xC4\x00\x14\x11\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\xFF\xDA\x00\x0C\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00\x90\x9B\x8D\x32"
    "\x00\x00\x1F\xFF\xD9",
    291);

// How many pixels the help viewer shows within a few steps of the colour.
int PixelsNear(unsigned red, unsigned green, unsigned blue) {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    if (!platform::HelpViewerPixels(rgb, w, h))
        return -1;
    const auto near = [](unsigned a, unsigned b) { return (a > b ? a - b : b - a) <= 24; };
    int count = 0;
    for (std::size_t at = 0; at + 2 < rgb.size(); at += 3)
        count += near(rgb[at], red) && near(rgb[at + 1], green) && near(rgb[at + 2], blue);
    return count;
}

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
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WinHelp(window->HWindow, "EI_OLE.HLP", HELP_INDEX, 0));
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "almiko: ohjetta ei voitu avata: EI_OLE.HLP: " + platform::SystemErrorText(ENOENT) + "\n");
    EXPECT_NE(Shown().find("Ohjetiedostoa <b>EI_OLE.HLP</b> ei löydy."), std::string::npos)
        << Shown();
    // One that is there but no document to show: said so, with the limit.
    std::filesystem::create_directory(directory / "KANSIO.HLP");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WinHelp(window->HWindow, "KANSIO.HLP", HELP_INDEX, 0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "almiko: ohjetta ei voitu avata: KANSIO.HLP: ei ole luettava tavallinen tiedosto "
              "(enintään 4 MiB)\n");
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

// A document's path is taken as the file system's bytes, whatever they are; a name that is no
// UTF-8 is shown in the program's character set.
TEST_F(HelpTest, TheDocumentIsFoundByTheBytesOfItsPath) {
    Write(directory / "installed" / "ALMIKO.HLP", "<html><body>Asennettu</body></html>");
    SetHelpDirectory((directory / "installed").c_str());
    for (const char* name : {"p\xE4iv\xE4t", "p\xC3\xA4iv\xC3\xA4t \xE6\x97\xA5", "paivat"}) {
        SCOPED_TRACE(name);
        Write(directory / name / "ALMIKO.HLP", "<html><body>Omani</body></html>");
        const std::string document = (directory / name / "ALMIKO.HLP").string();
        EXPECT_TRUE(WinHelp(window->HWindow, document.c_str(), HELP_INDEX, 0));
        EXPECT_NE(Shown().find("Omani"), std::string::npos) << Shown();
    }
    EXPECT_FALSE(WinHelp(window->HWindow, "EI_OLE_\xE4.HLP", HELP_INDEX, 0));
    EXPECT_NE(Shown().find("<b>EI_OLE_\xC3\xA4.HLP</b>"), std::string::npos) << Shown();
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

// A picture that passes the checks is shown as it is; one that does not, by its alt text.
TEST_F(HelpTest, PicturesThatPassTheChecksAreShownTheOthersByTheirAltText) {
    Write(directory / "punainen.png", kRedPng);
    Write(directory / "sininen.jpg", kBlueJpeg);
    ASSERT_EQ(mkfifo((directory / "putki.png").c_str(), 0600), 0);
    Write(directory / "ALMIKO.HLP",
          "<html><body><p><img src=\"punainen.png\" alt=\"Punainen\"> "
          "<img src=\"sininen.jpg\" alt=\"Sininen\"> <img src=\"putki.png\" alt=\"Putki\">"
          "</p></body></html>");
    EXPECT_TRUE(WinHelp(window->HWindow, "ALMIKO.HLP", HELP_INDEX, 0));
    EXPECT_NE(Shown().find("<img src=\"" + (directory / "punainen.png").string()),
              std::string::npos)
        << Shown();
    EXPECT_NE(Shown().find("> Putki</p>"), std::string::npos) << Shown();
    platform::WaitFor([] { return PixelsNear(0xD0, 0x10, 0x20) >= 16 * 16; });
    EXPECT_GE(PixelsNear(0xD0, 0x10, 0x20), 16 * 16);
    EXPECT_GE(PixelsNear(0x10, 0x30, 0xD0), 16 * 16);
}

// A link to another document in the folder is followed, through the same checks.
TEST_F(HelpTest, AClickOnALinkShowsTheLinkedDocument) {
    Write(directory / "ALMIKO.HLP",
          "<html><body><a href=\"toinen.html\">LINKKILINKKILINKKI</a></body></html>");
    Write(directory / "toinen.html",
          "<html><body><p>Toinen sivu <img src=\"punainen.png\"></p></body></html>");
    Write(directory / "punainen.png", kRedPng);
    EXPECT_TRUE(WinHelp(window->HWindow, "ALMIKO.HLP", HELP_INDEX, 0));
    Fl_Window* viewer = platform::HelpViewerWindow();
    ASSERT_NE(viewer, nullptr);
    platform::SendClick(viewer, 12, 8);
    EXPECT_TRUE(platform::WaitFor([&] { return Shown().find("Toinen sivu") != std::string::npos; }))
        << Shown();
    platform::WaitFor([] { return PixelsNear(0xD0, 0x10, 0x20) >= 16 * 16; });
    EXPECT_GE(PixelsNear(0xD0, 0x10, 0x20), 16 * 16);
}

// Documents that overran the viewer's tables, made the X server refuse a request, divided by
// zero, asked for a font that is nowhere or kept the viewer laying the page out for ever: each is
// shown, shortened where it would pass the viewer's limits.
TEST_F(HelpTest, DocumentsPastTheViewersLimitsShowShortened) {
    const auto repeat = [](std::string_view piece, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) text += piece;
        return text;
    };
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"a row of 1000 cells", "<table><tr>" + repeat("<td>x</td>", 1000) + "</tr></table>"},
        {"colspan=1000", "<table><tr><td colspan=1000>x</td><td>y</td></tr></table>"},
        {"colspan=0", "<table><tr><td colspan=0>x</td><td>y</td></tr></table>"},
        {"one word of 300,000 letters", "<p>" + std::string(300000, 'x') + "</p>"},
        {"tables 3000 deep", repeat("<table><tr><td>", 3000) + "x"},
        {"tables of the whole width inside each other",
         "<table width=100%><tr><td><table width=100%><tr><td>x</td></tr></table>"},
        {"a font size past every font", "<font size=100>x</font>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string document = "<html><body><h1>Alku</h1>" + c.body + "</body></html>";
        Write(directory / "ALMIKO.HLP", document);
        EXPECT_TRUE(WinHelp(window->HWindow, "ALMIKO.HLP", HELP_INDEX, 0));
        EXPECT_EQ(Shown().rfind("<html><body><h1>Alku</h1>", 0), 0u) << Shown().substr(0, 200);
        EXPECT_LE(Shown().size(), platform::kMaxHelpPageBytes);
        std::vector<unsigned char> rgb;
        int w = 0, h = 0;
        EXPECT_TRUE(platform::HelpViewerPixels(rgb, w, h));
    }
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

// Ends the test program when what it watches has not ended within the limit: a layout that takes
// that long is a hung window, whatever the machine.
class Watchdog {
  public:
    explicit Watchdog(std::chrono::seconds limit)
        : thread_([this, limit] {
              std::unique_lock lock(mutex_);
              while (!stopped_) {
                  const std::size_t watched = round_;
                  if (!changed_.wait_for(lock, limit,
                                         [&] { return stopped_ || round_ != watched; })) {
                      std::fprintf(stderr, "the help viewer hung on: %s\n", what_.c_str());
                      std::abort();
                  }
              }
          }) {}
    ~Watchdog() {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_one();
        thread_.join();
    }
    // Starts the limit again for what comes next.
    void Watch(const std::string& what) {
        {
            const std::lock_guard lock(mutex_);
            what_ = what;
            ++round_;
        }
        changed_.notify_one();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string what_;
    std::size_t round_ = 0;
    bool stopped_ = false;
    std::thread thread_;
};

// Tables, rows, cells and bodies misnested kept the viewer laying the page out for minutes (50
// bytes: 146 s). Each document here, the two found and a fixed set of tag soups, is laid out and
// drawn by the real viewer; the watchdog fails the run on one that takes ten seconds.
TEST_F(HelpTest, MisnestedTablesAreLaidOutAtOnce) {
    std::vector<std::string> documents = {
        "<tr><th><table><tr><td><body><tr><td><body><table>",
        "<tr><th><table><tr><td><body><tr><td><body><table><tr><td><tr><td><table>",
    };
    static const char* const kTags[] = {
        "<table>",  "</table>", "<tr>",   "</tr>", "<td>",           "</td>",
        "<th>",     "</th>",    "<body>", "x ",    "<td colspan=3>", "<table border=1 width=600>",
        "<center>", "<br>"};
    std::mt19937 random(22);
    std::uniform_int_distribution<std::size_t> tag(0, std::size(kTags) - 1), length(2, 40);
    for (int i = 0; i < 300; ++i) {
        std::string soup;
        for (std::size_t n = length(random); n > 0; --n) soup += kTags[tag(random)];
        documents.push_back(soup);
    }
    Watchdog watchdog(std::chrono::seconds(10));
    for (const std::string& document : documents) {
        watchdog.Watch(document);
        Write(directory / "ALMIKO.HLP", document);
        ASSERT_TRUE(WinHelp(window->HWindow, "ALMIKO.HLP", HELP_INDEX, 0)) << document;
        std::vector<unsigned char> rgb;
        int w = 0, h = 0;
        ASSERT_TRUE(platform::HelpViewerPixels(rgb, w, h)) << document;
    }
}

}  // namespace
