// Window timers: WM_TIMER through the window's message table, on FLTK timeouts.
#include "platform/internal/timers.h"

#include <FL/Fl.H>

#include <algorithm>
#include <chrono>
#include <list>
#include <memory>

#include "platform/services.h"
#include "platform/test_seams.h"
#include "platform/windows_object.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
    TWindowsObject* window;
    unsigned id;
    double period;          // seconds
    unsigned long serial;   // tells a timer apart from one started later at the same address
    Clock::time_point due;  // when this tick was meant to come
};

bool failForTesting = false;

std::list<std::unique_ptr<Timer>>& Timers() {
    static std::list<std::unique_ptr<Timer>> timers;
    return timers;
}

Timer* FindBySerial(unsigned long serial) {
    for (auto& timer : Timers())
        if (timer->serial == serial)
            return timer.get();
    return nullptr;
}

void Tick(void* data);

void Remove(std::list<std::unique_ptr<Timer>>::iterator it) {
    Fl::remove_timeout(Tick, it->get());
    Timers().erase(it);
}

std::chrono::duration<double> Seconds(double seconds) {
    return std::chrono::duration<double>(seconds);
}

// A tick is delivered, then the next one is scheduled. FLTK's repeat_timeout keeps the rhythm
// but catches up on a missed period at once, so a handler that blocked for longer than a period
// would get a second tick straight away; Windows never queues timer messages, so after such a
// delay the next tick comes one period from now instead.
void Tick(void* data) {
    auto* timer = static_cast<Timer*>(data);
    const unsigned long serial = timer->serial;
    TWindowsObject* window = timer->window;
    TMessage msg;
    msg.Receiver = window;
    msg.Message = WM_FIRST + WM_TIMER;
    msg.WParam = timer->id;
    window->DispatchAMessage(msg.Message, msg);

    // The handler may have stopped or restarted the timer.
    timer = FindBySerial(serial);
    if (timer == nullptr)
        return;
    const Clock::time_point now = Clock::now();
    const auto next =
        timer->due + std::chrono::duration_cast<Clock::duration>(Seconds(timer->period));
    if (now >= next) {
        timer->due = now + std::chrono::duration_cast<Clock::duration>(Seconds(timer->period));
        Fl::add_timeout(timer->period, Tick, timer);
    } else {
        timer->due = next;
        Fl::repeat_timeout(timer->period, Tick, timer);
    }
}

}  // namespace

unsigned SetTimer(HWND window, unsigned id, unsigned elapseMs, std::nullptr_t) {
    if (window == nullptr || window->HWindow == nullptr || id == 0 || failForTesting)
        return 0;
    KillTimer(window, id);
    static unsigned long serials = 0;
    auto timer = std::make_unique<Timer>();
    timer->window = window;
    timer->id = id;
    timer->period = std::max(1u, elapseMs) / 1000.0;
    timer->serial = ++serials;
    timer->due = Clock::now() + std::chrono::duration_cast<Clock::duration>(Seconds(timer->period));
    Fl::add_timeout(timer->period, Tick, timer.get());
    Timers().push_back(std::move(timer));
    return id;
}

bool KillTimer(HWND window, unsigned id) {
    auto& timers = Timers();
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if ((*it)->window == window && (*it)->id == id) {
            Remove(it);
            return true;
        }
    }
    return false;
}

namespace platform {

void FailSetTimerForTesting(bool fail) {
    failForTesting = fail;
}

void KillAllTimers(TWindowsObject* window) {
    auto& timers = Timers();
    for (auto it = timers.begin(); it != timers.end();) {
        auto next = std::next(it);
        if ((*it)->window == window)
            Remove(it);
        it = next;
    }
}

}  // namespace platform
