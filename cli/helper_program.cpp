// The commands that need a heavy library (libical, libnotify, libcurl, libxml2) run as helper
// programs under libexec/almiko, so that almiko-cli itself, and with it every light command,
// loads none of them. almiko-cli checks the command line and hands the whole line to the
// command's helper program, which replaces it: the helper writes to the same terminal and its
// status is almiko-cli's.
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "charset/literal.h"
#include "cli/cli.h"
#include "cli/commands.h"

namespace cli {
namespace {

constexpr std::string_view kNotStarted = "komentoa ei voitu käynnistää"_ansi;
constexpr std::string_view kHelperPrefix = "almiko-cli-";

}  // namespace

std::string HelperProgramPath(std::string_view programPath, std::string_view command) {
    return (std::filesystem::path(programPath).parent_path() / ALMIKO_HELPER_PROGRAMS /
            (std::string(kHelperPrefix) + std::string(command)))
        .lexically_normal()
        .string();
}

int RunHelperProgram(const Context& context, std::span<const std::string>) {
    // Only almiko-cli itself hands over: a program that runs the commands in-process (the tests)
    // links every handler it runs.
    const std::string path = HelperProgramPath(context.programPath, context.command.name);
    errno = ENOENT;
    if (!context.programPath.empty()) {
        std::vector<char*> argv;
        // The program is told which almiko-cli started it: an entry that starts the command
        // again names almiko-cli, not the program under libexec.
        std::string program = context.programPath;
        std::vector<std::string> args(context.args.begin(), context.args.end());
        argv.reserve(args.size() + 2);
        argv.push_back(program.data());
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        context.out.flush();
        context.err.flush();
        ::execv(path.c_str(), argv.data());
    }
    ReportFailure(context, kNotStarted, path, errno);
    return kFailed;
}

}  // namespace cli
