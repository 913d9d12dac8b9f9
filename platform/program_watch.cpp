// Watching the programs WinExec starts, from the event loop: it wakes when one of them ends (the
// descriptor of the started programs' ends), collects it and reports a failure in its first
// seconds. While programs run, or none does, nothing wakes it.
#include "platform/internal/program_watch.h"

#include <FL/Fl.H>

#include <functional>

#include "platform/services.h"
#include "system/started_programs.h"

namespace {

std::function<void(const platform::StartFailure&)>& FailureHandler() {
    static std::function<void(const platform::StartFailure&)> handler;
    return handler;
}

void ProgramsEnded(int, void*) {
    const platform::StartedPrograms state = platform::ReapStartedPrograms();
    // Last, as the handler may run a modal message box, inside which the loop watches on.
    for (const platform::StartFailure& failure : state.failures)
        if (FailureHandler())
            FailureHandler()(failure);
}

}  // namespace

namespace platform {

void SetStartFailureHandler(std::function<void(const StartFailure& failure)> handler) {
    FailureHandler() = std::move(handler);
}

void WatchProgramsFromEventLoop() {
    // Once for the whole run: every application object of the process shares the descriptor.
    static const bool watched = [] {
        const int descriptor = ProgramEndDescriptor();
        if (descriptor >= 0)
            Fl::add_fd(descriptor, FL_READ, ProgramsEnded);
        return descriptor >= 0;
    }();
    static_cast<void>(watched);
}

}  // namespace platform
