// Runs almiko-cli's core in-process, at a fixed moment, and keeps what it wrote.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "almanac/clock.h"
#include "cli/cli.h"
#include "cli/commands.h"

// The commands in-process, the heavy ones too: their handlers are linked into the tests, and
// nothing is handed to another program.
inline constexpr cli::HelperHandler kLinkedHandlers[] = {
    {"ics", cli::Ics}, {"notify", cli::Notify}, {"sync", cli::Sync}, {"import", cli::Import}};
inline const cli::Program kInProcess{.path = {}, .linked = kLinkedHandlers};

struct CliOutcome {
    int status;
    std::string out;
    std::string err;
};

inline CliOutcome RunCliAt(const std::vector<std::string>& args, const almanac::Clock& clock) {
    std::ostringstream out, err;
    const int status = cli::RunCli(args, clock, out, err, kInProcess);
    return {status, out.str(), err.str()};
}

// The same, as almiko-cli at programPath would run it (heavy commands still in-process).
inline CliOutcome RunCliAs(const std::string& programPath, const std::vector<std::string>& args,
                           const almanac::Clock& clock) {
    std::ostringstream out, err;
    const int status =
        cli::RunCli(args, clock, out, err, {.path = programPath, .linked = kLinkedHandlers});
    return {status, out.str(), err.str()};
}

// The arguments of a case as a failure message shows them.
inline std::string Joined(const std::vector<std::string>& args) {
    std::string text;
    for (const auto& a : args) text += "[" + a + "]";
    return text;
}

// Runs what in a child process, as nobody when the tests run as root (root reads past
// permission bits), and returns the child's exit status (-1 when it did not exit) and the text
// that what gave back.
inline std::pair<int, std::string> RunAsNobody(const std::function<int(std::string&)>& what) {
    int pipe[2];
    if (::pipe(pipe) != 0)
        return {-1, "pipe failed"};
    const pid_t child = ::fork();
    if (child < 0)
        return {-1, "fork failed"};
    if (child == 0) {
        ::close(pipe[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        std::string text;
        const int status = what(text);
        if (::write(pipe[1], text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            ::_exit(4);
        ::_exit(status);
    }
    ::close(pipe[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return {-1, text};
    return {WEXITSTATUS(status), text};
}
