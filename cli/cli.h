// almiko-cli: the program's views as text for terminals and login scripts.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "almanac/clock.h"
#include "charset/charset.h"

namespace cli {

// Exit statuses.
inline constexpr int kSuccess = 0;
inline constexpr int kFailed = 1;   // a write, the network, a service or a program failed
inline constexpr int kRefused = 2;  // a usage error, or input the program would not take

struct Context;
using Handler = int (*)(const Context& context, std::span<const std::string> operands);

// A heavy command's handler, linked into the program that runs it.
struct HelperHandler {
    std::string_view command;
    Handler handler;
};

// The program that runs the command line: almiko-cli's path (empty when the command line runs
// in-process, as in the tests), and the heavy commands whose handlers it has linked in. Every
// other heavy command runs as its helper program, found beside almiko-cli.
struct Program {
    std::string path;
    std::span<const HelperHandler> linked = {};
};

// Runs one command line (without the program's name) against the day files of the day-file
// folder (-d FOLDER, else as almanac::ChooseDayFolder decides) and returns the exit status. The
// views go to out; messages and usage errors to err. A view that could not be written is no
// success, for a script that reads it: out is flushed at the end, and a failure told.
int RunCli(std::span<const std::string> args, const almanac::Clock& clock, std::ostream& out,
           std::ostream& err, const Program& program = {});

// RunCli on the system clock, standard output and standard error: a program's main.
int RunProgram(std::span<const std::string> args, const Program& program);

// A command-line argument as the input box would have taken it: UTF-8 (or, when it is not valid
// UTF-8, Windows-1252 bytes) turned into Windows-1252 capitals, cut to 24 characters as typing
// would be. False when those characters hold one that the code page lacks or a control character.
bool TypedArgument(std::string_view argument, std::string& typed1252);

// The window's text made fit for a terminal (charset.h).
using charset::TerminalText;

}  // namespace cli
