// The commands of almiko-cli: one signature for all, one table (cli.cpp) that names them. The
// commands that reach beyond the window's views live in files of their own.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "almanac/clock.h"
#include "cli/cli.h"
#include "options/options.h"

namespace cli {

struct Command;

// What every command is run with.
struct Context {
    const almanac::Clock& clock;
    const Command& command;             // the table's row of the command that runs
    const options::CommandLine& line;   // every option given, for the command's own
    std::span<const std::string> args;  // the whole command line, as given
    std::string programPath;            // almiko-cli's path; empty when run in-process
    std::string folder;                 // the day-file folder; empty when the command reads none
    bool raw = false;                   // the text area's bytes as they stand, as with --raw
    bool quiet = false;                 // nothing at all when there is nothing to show
    std::ostream& out;
    std::ostream& err;
};

// A command's row: its name, its handler, how many operands it takes (and their names as the
// usage shows them), whether it reads the day files, the options only it takes, and its line of
// the usage (Windows-1252). A heavy command's handler is RunHelperProgram; its helper program runs
// the handler it links (HelperHandler).
struct Command {
    std::string_view name;
    Handler handler;
    std::size_t least = 0;
    std::size_t most = 0;
    std::string_view operands1252 = {};
    bool readsDayFiles = true;
    std::span<const std::string_view> options = {};
    std::string_view summary1252 = {};
};

// An option with its line of the usage (Windows-1252). An option that every command takes but
// only some act on names those (usedBy), and its line of the usage ends with them.
struct OptionRow {
    options::Option option;
    std::string_view synopsis1252;
    std::string_view summary1252;
    std::span<const std::string_view> usedBy = {};
};

// The tables of every command and every option, in the order the usage and the completion list
// them. An option that a command's row names is that command's own; the others go with every
// command.
std::span<const Command> Commands();
std::span<const OptionRow> Options();

// The usage that --help prints (UTF-8).
std::string UsageText();

// The bash completion: the template with the table's words put in its @NAMES@ (completion.cpp).
std::string CompletionScript(std::string_view completionTemplate);

// The handler of a heavy command in almiko-cli: starts the command's helper program (under
// libexec/almiko, beside almiko-cli) with the whole command line in its place.
int RunHelperProgram(const Context& context, std::span<const std::string> operands);
// Where the program of a heavy command is, for almiko-cli at programPath.
std::string HelperProgramPath(std::string_view programPath, std::string_view command);

// Writes a Windows-1252 text as raw bytes or made fit for the terminal.
void WriteText(const Context& context, std::string_view text1252);

// Tells a failure on standard error in the form both programs use, "almiko-cli COMMAND: WHAT:
// SUBJECT: WHY": what failed (Windows-1252), the path or program it was about, and the
// system's error number (0 when the system gave none), said in Finnish where the system can.
void ReportFailure(const Context& context, std::string_view what1252, std::string_view subject,
                   int error);

// Prints a usage error ("almiko-cli: PROBLEM" and the line pointing at --help), for a command
// that refuses one of its own options' values; returns kRefused.
int UsageError(const Context& context, std::string_view problem);

// The window's views: today (nothing at all with --quiet when it holds no entry), day DATE,
// search WORD, and the world clock.
int Today(const Context& context, std::span<const std::string> operands);
int Day(const Context& context, std::span<const std::string> operands);
int Search(const Context& context, std::span<const std::string> operands);
int WorldClock(const Context& context, std::span<const std::string> operands);

// ahead [--quiet] [N]: today and the next N days (7 unless given, at most 366).
int Ahead(const Context& context, std::span<const std::string> operands);

// notify: today's reminders, birthdays and name days as a desktop notification. With
// --autostart on or off, adds or removes the entry that runs it at login instead.
int Notify(const Context& context, std::span<const std::string> operands);

// ics [YEAR]: the entries of the day files as an iCalendar of that year (this year unless given).
int Ics(const Context& context, std::span<const std::string> operands);

// check: reports every line of the day files that no view can show as meant; kFoundProblems
// when there is one.
inline constexpr int kFoundProblems = 1;
int Check(const Context& context, std::span<const std::string> operands);

// sync [--dry-run | --calendars]: the chosen day files' entries as Almiko's own events in the
// calendar that almiko.ini's [Kalenteri] section names (sync_settings.h), once the server has
// said it is a calendar that takes events. With --dry-run, only lists what it would change; with
// --calendars, lists the calendars the server has for the user. 1 when the server, the network
// or the password command failed; 2 when the URL is no such calendar.
int Sync(const Context& context, std::span<const std::string> operands);

// import [--dry-run] [--to DAYFILE] FILE: adds the birthdays of a vCard file to ALMIKO.SYN, or
// the all-day repeating events of an iCalendar file to ALMIKO.MUI (birthdays to ALMIKO.SYN), or
// all of them to the day file --to names; each line only once.
int Import(const Context& context, std::span<const std::string> operands);

}  // namespace cli
