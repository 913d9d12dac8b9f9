// The one scale factor: how it is chosen, and a window laid out at scale 2 exactly as at 1.
#include <gtest/gtest.h>

#include <array>

#include "fixture.h"
#include "platform/internal/scale.h"
#include "platform/testing.h"

namespace {

TEST(ScaleFactor, TheVariableThenGdkScaleThenXftDpiInQuartersNeverBelowOne) {
    struct Case {
        const char* almiko;
        const char* gdk;
        const char* dpi;
        double scale;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, 1.0},
        {"2", "3", "288", 2.0},          // the program's own variable first
        {nullptr, "3", "96", 3.0},       // then GDK_SCALE
        {nullptr, nullptr, "192", 2.0},  // then Xft.dpi / 96
        {nullptr, nullptr, "144", 1.5},
        {nullptr, nullptr, "120", 1.25},
        {nullptr, nullptr, "110", 1.25},  // 1.146 to the nearest quarter
        {nullptr, nullptr, "105", 1.0},   // 1.094
        {nullptr, nullptr, "72", 1.0},    // never below 1
        {"1.3", nullptr, nullptr, 1.25},
        {"1.38", nullptr, nullptr, 1.5},
        {"0.5", "2", nullptr, 1.0},  // a number decides, even one below 1
        {" 2 ", nullptr, nullptr, 2.0},
        {"", "2", nullptr, 2.0},  // set but empty: not a number
        {"2x", "1.5", nullptr, 1.5},
        {"abc", nullptr, "192", 2.0},
        {"0", nullptr, "192", 2.0},
        {"-2", nullptr, "144", 1.5},
        {"inf", nullptr, nullptr, 1.0},
        {"nan", nullptr, nullptr, 1.0},
        {"1000", nullptr, nullptr, 8.0},  // kept within reach of the screen
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ChooseScale(c.almiko, c.gdk, c.dpi), c.scale)
            << "ALMIKO_SCALE " << (c.almiko ? c.almiko : "(unset)") << ", GDK_SCALE "
            << (c.gdk ? c.gdk : "(unset)") << ", Xft.dpi " << (c.dpi ? c.dpi : "(none)");
    }
}

class ScaledWindowTest : public ::testing::Test {
  protected:
    void TearDown() override { platform::UseScaleForTesting(1.0); }
};

// Everything the platform places is multiplied; what the shell reads back is its own layout.
TEST_F(ScaledWindowTest, AtScaleTwoEveryPixelDoublesAndTheShellSeesItsOwnLayout) {
    struct Seen {
        int clientW, clientH, barH;
        std::array<int, 4> text, quit;
        int fontSize, scrollbar;
        std::array<int, 4> dialog;  // the edit-files dialog's w, h and its Muuta button's w, h
    };
    auto look = [](double scale) {
        platform::UseScaleForTesting(scale);
        fixture::TTestApp app;
        fixture::TTestWindow* window = fixture::ShowTestWindow(app);
        Seen seen{};
        if (window == nullptr)
            return seen;
        auto* frame = dynamic_cast<platform::FrameWindow*>(fixture::WindowOf(window));
        seen.clientW = frame->w();
        seen.clientH = frame->h();
        seen.barH = frame->menuBar->h();
        auto box = [](TWindowsObject* control) {
            const Fl_Widget* widget = platform::WidgetOf(control);
            return std::array{widget->x(), widget->y(), widget->w(), widget->h()};
        };
        seen.text = box(window->Text);
        seen.quit = box(window->Quit);
        seen.fontSize = platform::WidgetOf(window->Quit)->labelsize();
        seen.scrollbar =
            dynamic_cast<Fl_Text_Display*>(platform::WidgetOf(window->Text))->scrollbar_width();

        // In the shell's own pixels: the same at every scale.
        const RECT text = platform::ClientRectOf(window->Text);
        EXPECT_EQ((std::array{text.left, text.top, text.right, text.bottom}),
                  (std::array{16, 40, 600, 308}));
        // (The test's 1024 x 768 screen is too small for the window at scale 2, so FLTK moves
        // it into the corner: only its size is compared.)
        RECT outer;
        GetWindowRect(window->HWindow, &outer);
        EXPECT_EQ(outer.right - outer.left, 622);
        EXPECT_EQ(outer.bottom - outer.top, 458);
        // A right click between the buttons reaches the window in its own coordinates.
        platform::ClickForTesting(window->HWindow, 120, 360, 3);
        EXPECT_EQ(window->Log.back(), "RBUTTON 120,360");

        platform::RunLater(0.05, [&seen] {
            Fl_Window* open = fixture::ModalWindow();
            ASSERT_NE(open, nullptr);
            const Fl_Widget* muuta = fixture::FindByLabel(open, "Muuta");
            ASSERT_NE(muuta, nullptr);
            seen.dialog = {open->w(), open->h(), muuta->w(), muuta->h()};
            Fl::handle(FL_CLOSE, open);
        });
        app.ExecDialog(new TDialog(window, "EDITOI_DIALOG"));
        return seen;
    };
    const Seen one = look(1.0);
    const Seen two = look(2.0);
    EXPECT_EQ(one.clientW, 614);
    EXPECT_EQ(one.clientH, 430);
    EXPECT_EQ(two.clientW, 1228);
    EXPECT_EQ(two.clientH, 860);
    EXPECT_EQ(two.barH, 2 * one.barH);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(two.text[i], 2 * one.text[i]) << "text area, value " << i;
        EXPECT_EQ(two.quit[i], 2 * one.quit[i]) << "button, value " << i;
        EXPECT_EQ(two.dialog[i], 2 * one.dialog[i]) << "dialog, value " << i;
    }
    EXPECT_EQ(one.fontSize, 14);
    EXPECT_EQ(two.fontSize, 28);
    EXPECT_EQ(two.scrollbar, 2 * one.scrollbar);
}

// At a quarter step, spans that meet at scale 1 still meet: the edges are scaled, not the sizes.
TEST_F(ScaledWindowTest, AtAQuarterStepNeighboursStillMeet) {
    platform::UseScaleForTesting(1.25);
    for (int from = 0; from < 40; ++from)
        for (int length = 1; length < 12; ++length) {
            EXPECT_EQ(platform::Scaled(from) + platform::ScaledSpan(from, length),
                      platform::Scaled(from + length));
            EXPECT_EQ(platform::Unscaled(platform::Scaled(from)), from);
        }
}

}  // namespace
