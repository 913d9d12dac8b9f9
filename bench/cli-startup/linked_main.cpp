// almiko-cli as it was built before its heavy commands became helper programs: every
// command's handler linked in, and with them libical and libnotify. The start-up benchmark
// (cli-startup.sh) shows what that costs the light commands.
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/commands.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    static constexpr cli::HelperHandler kLinked[] = {{"ics", cli::Ics}, {"notify", cli::Notify}};
    return cli::RunProgram(args, {.path = {}, .linked = kLinked});
}
