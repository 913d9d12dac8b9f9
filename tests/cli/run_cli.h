// Runs almiko-cli's core in-process, at a fixed moment, and keeps what it wrote.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "almanac/clock.h"
#include "cli/cli.h"

struct CliOutcome {
    int status;
    std::string out;
    std::string err;
};

inline CliOutcome RunCliAt(const std::vector<std::string>& args, const almanac::Clock& clock) {
    std::ostringstream out, err;
    const int status = cli::RunCli(args, clock, out, err);
    return {status, out.str(), err.str()};
}

// The arguments of a case as a failure message shows them.
inline std::string Joined(const std::vector<std::string>& args) {
    std::string text;
    for (const auto& a : args) text += "[" + a + "]";
    return text;
}
