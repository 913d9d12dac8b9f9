// Starts one program once and measures its start: the time from just before the start to the
// first-frame line that the program writes on its standard error when ALMIKO_FIRST_FRAME_EXIT is
// set, and the program's peak resident memory as the kernel counted it. Prints one line:
//   first_frame_ns=N peak_rss_kb=N
// Exit status 0 on a measurement, 1 when the program failed, gave no first-frame line within the
// time limit (it is then killed) or could not be started, 2 on a usage error.
//   startup_probe [--timeout SECONDS] PROGRAM [ARGS...]
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

constexpr std::string_view kMarker = "first-frame ";

long long MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The environment of the child: ours, with ALMIKO_FIRST_FRAME_EXIT=1 added.
std::vector<char*> ChildEnvironment(std::string& flag) {
    std::vector<char*> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "ALMIKO_FIRST_FRAME_EXIT=", 24) != 0)
            env.push_back(*entry);
    }
    flag = "ALMIKO_FIRST_FRAME_EXIT=1";
    env.push_back(flag.data());
    env.push_back(nullptr);
    return env;
}

// Reads the child's standard error until the first-frame line, passing every other line on to
// ours; nullopt when the pipe closes or the deadline passes first.
std::optional<long long> ReadFirstFrame(int fd, long long deadline) {
    std::string pending;
    char chunk[4096];
    for (;;) {
        const long long left = deadline - MonotonicNanoseconds();
        if (left <= 0)
            return std::nullopt;
        pollfd readable{fd, POLLIN, 0};
        const int ready = poll(&readable, 1, static_cast<int>(left / 1000000 + 1));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;  // the deadline is checked above
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        pending.append(chunk, static_cast<std::size_t>(got));
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line.starts_with(kMarker)) {
                char* rest = nullptr;
                const long long at = std::strtoll(line.c_str() + kMarker.size(), &rest, 10);
                if (rest != line.c_str() + kMarker.size())
                    return at;
            }
            std::fprintf(stderr, "%s\n", line.c_str());
        }
    }
}

int Usage() {
    std::fprintf(stderr, "usage: startup_probe [--timeout SECONDS] PROGRAM [ARGS...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    double timeoutSeconds = 10;
    if (argc > 2 && std::strcmp(argv[1], "--timeout") == 0) {
        timeoutSeconds = std::atof(argv[2]);
        first = 3;
    }
    if (first >= argc || timeoutSeconds <= 0)
        return Usage();

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        std::perror("startup_probe: pipe");
        return 1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    std::string flag;
    std::vector<char*> env = ChildEnvironment(flag);

    const long long start = MonotonicNanoseconds();
    pid_t child = 0;
    const int spawnError =
        posix_spawnp(&child, argv[first], &actions, nullptr, argv + first, env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawnError != 0) {
        std::fprintf(stderr, "startup_probe: cannot start %s: %s\n", argv[first],
                     std::strerror(spawnError));
        return 1;
    }

    const long long deadline = start + static_cast<long long>(timeoutSeconds * 1e9);
    const std::optional<long long> firstFrame = ReadFirstFrame(pipeFds[0], deadline);
    if (!firstFrame)
        kill(child, SIGKILL);
    close(pipeFds[0]);

    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (!firstFrame) {
        std::fprintf(stderr,
                     "startup_probe: %s gave no first-frame line within %g s (does it honour "
                     "ALMIKO_FIRST_FRAME_EXIT?)\n",
                     argv[first], timeoutSeconds);
        return 1;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "startup_probe: %s did not exit with status 0 after its first frame\n",
                     argv[first]);
        return 1;
    }
    std::printf("first_frame_ns=%lld peak_rss_kb=%ld\n", *firstFrame - start, usage.ru_maxrss);
    return 0;
}
