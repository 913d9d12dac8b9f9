// WinHelp: the help document in the built-in viewer, found where it is installed, and a
// message in the viewer when it is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fixture.h"

namespace {

class HelpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = fixture::ShowTestWindow(app);
        ASSERT_NE(window, nullptr);
        previous = std::filesystem::current_path();
        char pattern[] = "/tmp/almiko-help-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        std::filesystem::current_path(directory);
    }
    void TearDown() override {
        WinHelp(window->HWindow, "ALMIKO.HLP", HELP_QUIT, 0);
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(directory);
    }
    void Write(const std::filesystem::path& path, const std::string& html) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << html;
    }
    std::string Shown() {
        std::string text;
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
    EXPECT_TRUE(WinHelp(window->HWindow, "ALMIKO.HLP", HELP_INDEX, 0));
    EXPECT_NE(Shown().find("Täällä"), std::string::npos) << Shown();
}

TEST_F(HelpTest, AMissingDocumentIsToldInFinnish) {
    EXPECT_FALSE(WinHelp(window->HWindow, "EI_OLE.HLP", HELP_INDEX, 0));
    EXPECT_NE(Shown().find("Ohjetiedostoa <b>EI_OLE.HLP</b> ei löydy."), std::string::npos)
        << Shown();
}

}  // namespace
