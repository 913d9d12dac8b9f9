// Watching the programs WinExec starts, from the event loop: a short poll while a program is in
// its first seconds, a slow one while it runs after that, none once all have ended. Never waits.
#include "platform/internal/program_watch.h"

#include <FL/Fl.H>

#include <functional>

#include "platform/services.h"
#include "platform/system/started_programs.h"

namespace {

constexpr double kWatchingPoll = 0.1;  // seconds
constexpr double kRunningPoll = 2.0;

std::function<void()>& FailureHandler() {
    static std::function<void()> handler;
    return handler;
}

bool polling = false;

void Poll(void*) {
    const platform::StartedPrograms state = platform::ReapStartedPrograms();
    if (state.running) {
        Fl::repeat_timeout(state.watching ? kWatchingPoll : kRunningPoll, Poll);
    } else {
        polling = false;
    }
    // Last, as the handler may run a modal message box, inside which the next poll comes.
    for (int i = 0; i < state.failures; ++i)
        if (FailureHandler())
            FailureHandler()();
}

void ProgramStarted() {
    if (polling)
        Fl::remove_timeout(Poll);
    polling = true;
    Fl::add_timeout(kWatchingPoll, Poll);
}

}  // namespace

namespace platform {

void SetStartFailureHandler(std::function<void()> handler) {
    FailureHandler() = std::move(handler);
}

void WatchProgramsFromEventLoop() {
    SetProgramStartedHook(ProgramStarted);
}

}  // namespace platform
