// The command-line conventions both programs follow: options anywhere until "--", which ends
// them; --help and --version; a usage error names what was wrong on one line and points at
// --help, with exit status 2.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace options {

// One option a program takes: its name as typed ("--raw", "-d"), another spelling of it, and
// whether it takes a value (the next argument, or the text after '=' in "--name=value").
struct Option {
    std::string_view name;
    std::string_view alias = {};
    bool takesValue = false;
};

// A command line split into the options given, by their main names and in order, and the
// operands.
struct CommandLine {
    std::vector<std::pair<std::string_view, std::string>> options;
    std::vector<std::string> operands;

    bool Has(std::string_view name) const;
    // The value given last, or an empty text when the option was not given.
    std::string Value(std::string_view name) const;
};

// Splits args (without the program's name). False on an unknown option, a missing value or a
// value given to an option that takes none; problem then names it on one line (UTF-8).
bool ParseCommandLine(std::span<const std::string> args, std::span<const Option> known,
                      CommandLine& line, std::string& problem);

// The problem line for an operand the program does not take.
std::string ExtraOperand(std::string_view operand);

// What a usage error prints: "PROGRAM: PROBLEM" and the line that points at --help (UTF-8).
std::string UsageErrorText(std::string_view program, std::string_view problem);

// "PROGRAM VERSION" and a line feed.
std::string VersionText(std::string_view program);

// An argument as a message may show it in a terminal: UTF-8 as given (1252 bytes converted when
// it is not UTF-8), and '?' for each control character, so that no argument can drive the
// terminal.
std::string ArgumentForMessage(std::string_view argument);

}  // namespace options
