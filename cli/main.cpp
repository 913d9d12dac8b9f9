#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The program's own path, which the heavy commands' programs are found beside and which an
    // autostart entry names; the name alone when the system does not tell it.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::string path = error ? std::string() : self.string();
    return cli::RunProgram(args, {.path = path});
}
