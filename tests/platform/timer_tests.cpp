// Window timers: ticks through the message table, stop and restart, no double tick after a
// handler that blocked, and the end of a window's timers with the window.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

class TTimerWindow : public TWindow {
  public:
    TTimerWindow() : TWindow(nullptr, "ajastin") {}
    void WMTimer(TMessage& msg) {
        Ticks.push_back({msg.WParam, Clock::now()});
        if (OnTick)
            OnTick(msg.WParam);
    }
    const TResponseTable& Responses() const override {
        static const TResponseTableOf<TTimerWindow> table(
            TWindow::Responses(), {{WM_FIRST + WM_TIMER, &TTimerWindow::WMTimer}});
        return table;
    }
    struct Tick {
        unsigned id;
        Clock::time_point when;
    };
    std::vector<Tick> Ticks;
    std::function<void(unsigned)> OnTick;
};

class TimerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = new TTimerWindow();
        app.MainWindow = window;
        ASSERT_NE(app.MakeWindow(window), nullptr);
    }
    TApplication app{"Almiko", &fixture::kResources};
    TTimerWindow* window = nullptr;
};

TEST_F(TimerTest, TicksCarryTheirIdAndStopWithKillTimer) {
    EXPECT_EQ(SetTimer(window->HWindow, 7, 10, nullptr), 7u);
    ASSERT_TRUE(platform::WaitFor([&] { return window->Ticks.size() >= 3; }));
    EXPECT_EQ(window->Ticks.front().id, 7u);
    EXPECT_TRUE(KillTimer(window->HWindow, 7));
    EXPECT_FALSE(KillTimer(window->HWindow, 7));
    const std::size_t seen = window->Ticks.size();
    platform::WaitFor([] { return false; }, 0.1);
    EXPECT_EQ(window->Ticks.size(), seen);
}

TEST_F(TimerTest, StartingFailsWithoutAWindowAndAHandlerMayStopItsOwnTimer) {
    EXPECT_EQ(SetTimer(nullptr, 1, 10, nullptr), 0u);
    TTimerWindow notCreated;
    EXPECT_EQ(SetTimer(notCreated.HWindow, 1, 10, nullptr), 0u);
    window->OnTick = [&](unsigned id) { KillTimer(window->HWindow, id); };
    SetTimer(window->HWindow, 1, 10, nullptr);
    platform::WaitFor([] { return false; }, 0.15);
    EXPECT_EQ(window->Ticks.size(), 1u);
}

// Id 0 is no timer; a second SetTimer with an id restarts that timer instead of adding one;
// KillTimer stops the one timer of that window with that id and leaves the others running.
TEST_F(TimerTest, EachIdOfAWindowIsOneTimer) {
    EXPECT_EQ(SetTimer(window->HWindow, 0, 10, nullptr), 0u);
    TTimerWindow other;
    app.MakeWindow(&other);
    ASSERT_EQ(SetTimer(window->HWindow, 1, 10, nullptr), 1u);
    ASSERT_EQ(SetTimer(window->HWindow, 1, 10, nullptr), 1u);
    ASSERT_EQ(SetTimer(window->HWindow, 2, 10, nullptr), 2u);
    ASSERT_EQ(SetTimer(other.HWindow, 3, 10, nullptr), 3u);
    EXPECT_FALSE(KillTimer(window->HWindow, 3)) << "another window's timer";
    EXPECT_FALSE(KillTimer(other.HWindow, 1)) << "another window's timer";
    EXPECT_TRUE(KillTimer(window->HWindow, 1));
    EXPECT_FALSE(KillTimer(window->HWindow, 1)) << "the restart left a second timer 1";
    window->Ticks.clear();
    ASSERT_TRUE(platform::WaitFor([&] { return window->Ticks.size() >= 3; }));
    for (const TTimerWindow::Tick& tick : window->Ticks) EXPECT_EQ(tick.id, 2u);
    EXPECT_TRUE(KillTimer(window->HWindow, 2));
    EXPECT_TRUE(KillTimer(other.HWindow, 3));
    other.ShutDownWindow();
}

TEST_F(TimerTest, AHandlerThatBlocksLongerThanAPeriodGetsNoSecondTickAtOnce) {
    constexpr auto kPeriod = std::chrono::milliseconds(100);
    bool blocked = false;
    Clock::time_point handlerEnded;
    window->OnTick = [&](unsigned) {
        if (!blocked) {
            blocked = true;
            std::this_thread::sleep_for(3 * kPeriod);  // a long composition, say
            handlerEnded = Clock::now();
        }
    };
    SetTimer(window->HWindow, 1, 100, nullptr);
    ASSERT_TRUE(platform::WaitFor([&] { return window->Ticks.size() >= 2; }));
    const auto gap = window->Ticks[1].when - handlerEnded;
    EXPECT_GE(gap, kPeriod / 2) << "the missed period was delivered at once";
}

TEST_F(TimerTest, DestroyingTheWindowEndsItsTimers) {
    SetTimer(window->HWindow, 1, 10, nullptr);
    SetTimer(window->HWindow, 2, 10, nullptr);
    window->ShutDownWindow();
    platform::WaitFor([] { return false; }, 0.1);
    EXPECT_TRUE(window->Ticks.empty());
    EXPECT_FALSE(KillTimer(window, 1));
}

}  // namespace
