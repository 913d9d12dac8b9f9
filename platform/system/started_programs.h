// The programs this one has started, watched until they end: a program that fails at once is
// told apart from one that runs, and none is left as a zombie.
#pragma once

namespace platform {

// How long a started program is watched: one that ends with a failure status (or is ended by a
// signal) within this time counts as a program that could not be started.
inline constexpr int kStartWatchMs = 3000;

struct StartedPrograms {
    int failures = 0;       // programs that failed within the watch time, since the last call
    bool watching = false;  // some program is still within its watch time
    bool running = false;   // some program has not ended yet
};

// Collects, without waiting, every started program that has ended, so that none is left as a
// zombie. Call it again while `running`: often while `watching`, now and then after that.
StartedPrograms ReapStartedPrograms();

// Called each time a program has been started, so that the event loop can start calling
// ReapStartedPrograms; nullptr for none.
void SetProgramStartedHook(void (*hook)());

// Records a child process started elsewhere (the desktop editor's launcher) for watching.
void WatchStartedProgram(int pid);

}  // namespace platform
