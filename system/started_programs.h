// The programs this one has started, watched until they end: a program that fails at once is
// told apart from one that runs, and none is left as a zombie. Each is watched through a
// descriptor that tells of its end (its pidfd, or where the kernel has none, a pipe written on
// SIGCHLD), so that the event loop wakes when one ends and never to look.
#pragma once

#include <string>
#include <vector>

namespace platform {

// How long a started program is watched: one that ends with a failure status (or is ended by a
// signal) within this time counts as a program that could not be started.
inline constexpr int kStartWatchMs = 3000;

// A started program that failed within the watch time.
struct StartFailure {
    std::string command;  // the command line it was started with
    int status = 0;       // how it ended, as waitpid reports it
};

struct StartedPrograms {
    std::vector<StartFailure> failures;  // programs that failed in their watch, since the last call
    bool watching = false;               // some program is still within its watch time
    bool running = false;                // some program has not ended yet
};

// Collects, without waiting, every started program that has ended, so that none is left as a
// zombie.
StartedPrograms ReapStartedPrograms();

// A descriptor that is readable while a started program has ended and not been collected yet:
// watch it for reading and call ReapStartedPrograms when it is. The same one for the whole run;
// -1 when none can be made (then only ReapStartedPrograms's callers collect).
int ProgramEndDescriptor();

// Records a child process started elsewhere (WinExec, the desktop editor's launcher) for watching,
// with the command line it was started with.
void WatchStartedProgram(int pid, std::string command);

// How a failed program ended, in Finnish: its exit status or the signal that ended it.
std::string DescribeEnd(int status);

// Tests: watch the programs started from now on through SIGCHLD, as on a kernel without pidfds.
void WatchWithoutPidfdsForTesting(bool withoutPidfds);

}  // namespace platform
