// Runs almiko-cli's core in-process, at a fixed moment, and keeps what it wrote.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "almanac/clock.h"
#include "cli/cli.h"
#include "cli/commands.h"

// The commands in-process, the heavy ones too: their handlers are linked into the tests, and
// nothing is handed to another program.
inline constexpr cli::OwnHandler kLinkedHandlers[] = {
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
