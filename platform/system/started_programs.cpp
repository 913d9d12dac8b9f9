/*
 * Keeps one process-wide list of child processes with their start times: WatchStartedProgram adds
 * to it, and ReapStartedPrograms polls each entry without blocking, sums up their state and drops
 * those that have ended.
 */
#include "platform/system/started_programs.h"

#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <vector>

namespace platform {
namespace {

using WatchClock = std::chrono::steady_clock;

struct Started {
    pid_t pid;
    WatchClock::time_point start;
};

std::vector<Started>& StartedList() {
    static std::vector<Started> started;
    return started;
}

void (*startedHook)() = nullptr;

}  // namespace

StartedPrograms ReapStartedPrograms() {
    StartedPrograms state;
    const WatchClock::time_point now = WatchClock::now();
    std::vector<Started>& started = StartedList();
    for (auto it = started.begin(); it != started.end();) {
        int status = 0;
        const pid_t ended = waitpid(it->pid, &status, WNOHANG);
        // Age is taken at this call, not when the child ended: a failure at 1000 ms that is first
        // polled at 4000 ms is not counted.
        const bool inWatch = now - it->start < std::chrono::milliseconds(kStartWatchMs);
        if (ended == 0) {
            state.running = true;
            state.watching = state.watching || inWatch;
            ++it;
            continue;
        }
        // Gone (or reaped by someone else, ECHILD): nothing more to wait for.
        const bool failed = ended == it->pid && ((WIFEXITED(status) && WEXITSTATUS(status) != 0) ||
                                                 WIFSIGNALED(status));
        if (failed && inWatch)
            ++state.failures;
        it = started.erase(it);
    }
    return state;
}

void SetProgramStartedHook(void (*hook)()) {
    startedHook = hook;
}

void WatchStartedProgram(int pid) {
    StartedList().push_back({static_cast<pid_t>(pid), WatchClock::now()});
    // Runs after the entry is stored, so a hook that reaps at once already finds it.
    if (startedHook != nullptr)
        startedHook();
}

}  // namespace platform
