// The seams that the shell's tests drive windows through, without toolkit headers.
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/testing.h"

namespace {

class SeamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = fixture::ShowTestWindow(app);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        platform::CancelRunLaterForTesting();
        platform::FailSetTimerForTesting(false);
        platform::ObserveMessageBoxesForTesting(nullptr);
    }
    fixture::TTestApp app;
    fixture::TTestWindow* window = nullptr;
};

TEST_F(SeamTest, TheTimerCanBeMadeToFail) {
    platform::FailSetTimerForTesting(true);
    EXPECT_EQ(SetTimer(window->HWindow, 1, 15000, nullptr), 0u);
    platform::FailSetTimerForTesting(false);
    EXPECT_EQ(SetTimer(window->HWindow, 1, 15000, nullptr), 1u);
}

TEST_F(SeamTest, MessageBoxesAreSeenAndAnswered) {
    std::vector<std::string> observed;
    platform::ObserveMessageBoxesForTesting(
        [&](const char* text, const char* caption, unsigned type) {
            observed.push_back(std::string(text) + "|" + caption + "|" + std::to_string(type));
        });
    platform::TMessageBoxSeen seen;
    bool open = false;
    platform::RunLater(0.05, [&] {
        open = platform::ActiveMessageBox(seen);
        EXPECT_FALSE(platform::AnswerMessageBox(IDOK)) << "a yes/no box has no OK";
        EXPECT_TRUE(platform::AnswerMessageBox(IDYES));
    });
    EXPECT_EQ(
        MessageBox(window->HWindow, "Haluatko jo lopettaa?", "ALMIKO", MB_YESNO | MB_ICONQUESTION),
        IDYES);
    EXPECT_TRUE(open);
    EXPECT_EQ(seen.text, "Haluatko jo lopettaa?");
    EXPECT_EQ(seen.caption, "ALMIKO");
    EXPECT_EQ(seen.type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(observed, std::vector<std::string>{"Haluatko jo lopettaa?|ALMIKO|36"});
    EXPECT_FALSE(platform::ActiveMessageBox(seen));
}

TEST_F(SeamTest, TheRunningDialogIsFoundTypedIntoAndItsButtonsPressed) {
    char buffer[25] = "";
    TWindowsObject* running = nullptr;
    platform::RunLater(0.05, [&] {
        running = platform::ActiveModalDialog();
        platform::TypeForTesting("ystävä");
        platform::PressButton(running, IDOK);
    });
    auto* dialog = new TInputDialog(window, "Etsint\xE4", "Etsitt\xE4v\xE4 sana:", buffer, 25);
    EXPECT_EQ(app.ExecDialog(dialog), IDOK);
    EXPECT_EQ(running, dialog);
    EXPECT_STREQ(buffer, "YST\xC4V\xC4");
    EXPECT_EQ(platform::ActiveModalDialog(), nullptr);
}

TEST_F(SeamTest, ClicksUseClientCoordinatesAndControlsReportTheirRectangles) {
    const RECT quit = platform::ClientRectOf(window->Quit);
    EXPECT_EQ(quit.left, 396);
    EXPECT_EQ(quit.top, 352);
    EXPECT_EQ(quit.right, 480);
    EXPECT_EQ(quit.bottom, 384);
    platform::ClickForTesting(window->HWindow, 120, 360, 3);
    platform::ClickForTesting(window->HWindow, 400, 360, 3);
    EXPECT_EQ(window->Log, std::vector<std::string>{"RBUTTON 120,360"});
    EXPECT_EQ(platform::WindowClassOf(window->HWindow), "WAlmikoCls");
}

}  // namespace
