// The helper program of one heavy command (ALMIKO_COMMAND, run by ALMIKO_HANDLER), which almiko-cli
// starts with its whole command line and its own path as argv[0].
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/commands.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const cli::HelperHandler linked[] = {{ALMIKO_COMMAND, ALMIKO_HANDLER}};
    return cli::RunProgram(args, {.path = argc > 0 ? argv[0] : "", .linked = linked});
}
