#include "system/started_programs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "files/descriptor.h"
#include "system/failure_report.h"

namespace platform {
namespace {

using WatchClock = std::chrono::steady_clock;

struct Started {
    pid_t pid;
    std::string command;
    WatchClock::time_point start;
    files::Descriptor pidfd;  // none when the SIGCHLD pipe watches it
};

// A descriptor that is readable once the process has ended (Linux 5.3 and later), or -1. Called
// directly: Debian 12's <sys/pidfd.h> declares its wrapper without C linkage.
int OpenPidfd(pid_t pid) {
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

// The writing end of the SIGCHLD pipe, for the signal handler; -1 until it is needed.
std::atomic<int> sigchldPipe{-1};

// A child has ended: one byte in the pipe wakes the event loop. A full pipe already will.
void ChildEnded(int) {
    const int savedErrno = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(sigchldPipe.load(), &byte, 1);
    errno = savedErrno;
}

// Everything the watch holds: the programs, the one descriptor that gathers their ends (an
// epoll set of the pidfds and the SIGCHLD pipe's reading end) and the pipe.
class Watch {
  public:
    // Never destroyed: a SIGCHLD at the program's exit still finds its pipe open.
    static Watch& Get() {
        static Watch* const watch = new Watch;
        return *watch;
    }

    int EndDescriptor() {
        if (!events_)
            events_.Reset(epoll_create1(EPOLL_CLOEXEC));
        return events_.get();
    }

    void Add(pid_t pid, std::string command) {
        Started started{pid, std::move(command), WatchClock::now(), {}};
        if (usePidfds_)
            started.pidfd.Reset(OpenPidfd(pid));
        if (!started.pidfd || !Listen(started.pidfd.get())) {
            started.pidfd.Reset();
            // The program may have ended before the handler was there: look once anyway.
            if (WatchSigchld())
                ChildEnded(SIGCHLD);
        }
        started_.push_back(std::move(started));
    }

    StartedPrograms Reap() {
        DrainPipe();
        StartedPrograms state;
        const WatchClock::time_point now = WatchClock::now();
        for (auto it = started_.begin(); it != started_.end();) {
            int status = 0;
            const pid_t ended = waitpid(it->pid, &status, WNOHANG);
            const bool inWatch = now - it->start < std::chrono::milliseconds(kStartWatchMs);
            if (ended == 0) {
                state.running = true;
                state.watching = state.watching || inWatch;
                ++it;
                continue;
            }
            // Gone (or reaped by someone else, ECHILD): nothing more to wait for.
            const bool failed =
                ended == it->pid &&
                ((WIFEXITED(status) && WEXITSTATUS(status) != 0) || WIFSIGNALED(status));
            if (failed && inWatch)
                state.failures.push_back({std::move(it->command), status});
            if (it->pidfd)
                epoll_ctl(events_.get(), EPOLL_CTL_DEL, it->pidfd.get(), nullptr);
            it = started_.erase(it);
        }
        return state;
    }

    bool usePidfds_ = true;

  private:
    // Adds a descriptor to the set whose readiness EndDescriptor reports.
    bool Listen(int fd) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        return EndDescriptor() >= 0 && epoll_ctl(events_.get(), EPOLL_CTL_ADD, fd, &event) == 0;
    }

    // The pipe and the SIGCHLD handler, made once; false when they cannot be.
    bool WatchSigchld() {
        if (pipeRead_)
            return true;
        int ends[2];
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
            return false;
        pipeRead_.Reset(ends[0]);
        pipeWrite_.Reset(ends[1]);
        sigchldPipe.store(pipeWrite_.get());
        struct sigaction action {};
        action.sa_handler = ChildEnded;
        sigemptyset(&action.sa_mask);
        // SA_RESTART: a child's end does not break the calls of the rest of the program.
        action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
        sigaction(SIGCHLD, &action, nullptr);
        return Listen(pipeRead_.get());
    }

    void DrainPipe() {
        if (!pipeRead_)
            return;
        char bytes[64];
        while (read(pipeRead_.get(), bytes, sizeof bytes) > 0) {
        }
    }

    std::vector<Started> started_;
    files::Descriptor events_;
    files::Descriptor pipeRead_;
    files::Descriptor pipeWrite_;
};

}  // namespace

StartedPrograms ReapStartedPrograms() {
    return Watch::Get().Reap();
}

int ProgramEndDescriptor() {
    return Watch::Get().EndDescriptor();
}

void WatchStartedProgram(int pid, std::string command) {
    Watch::Get().Add(static_cast<pid_t>(pid), std::move(command));
}

std::string DescribeEnd(int status) {
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const std::string name = SignalText(signal);
        return "signaali " + std::to_string(signal) +
               (name.empty() ? std::string() : " (" + name + ")");
    }
    return "poistumiskoodi " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : status);
}

void WatchWithoutPidfdsForTesting(bool withoutPidfds) {
    Watch::Get().usePidfds_ = !withoutPidfds;
}

}  // namespace platform
