// almiko-cli as it was built before its heavy commands became programs of their own: every
// command's handler linked in, and with them libical and libnotify. The start-up benchmark
// (cli-startup.sh) shows what that costs the light commands.
#include <iostream>
#include <string>
#include <vector>

#include "almanac/clock.h"
#include "cli/cli.h"
#include "cli/commands.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const almanac::SystemClock clock;
    static constexpr cli::OwnHandler kLinked[] = {{"ics", cli::Ics}, {"notify", cli::Notify}};
    return cli::FlushedStatus(
        cli::RunCli(args, clock, std::cout, std::cerr, {.path = {}, .linked = kLinked}));
}
