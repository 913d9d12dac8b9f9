#include <iostream>
#include <string>
#include <vector>

#include "almanac/clock.h"
#include "cli/cli.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const almanac::SystemClock clock;
    const int status = cli::RunCli(args, clock, std::cout, std::cerr);
    // A view that could not be written is no success, for a script that reads it.
    if (!std::cout.flush()) {
        std::cerr << cli::TerminalText(cli::kWriteFailedMessage);
        return cli::kWriteFailed;
    }
    return status;
}
