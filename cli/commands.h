// The commands of almiko-cli that reach beyond the window's views, each in a file of its own.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "almanac/clock.h"

namespace cli {

// What every command is run with.
struct CommandContext {
    const almanac::Clock& clock;
    std::string folder;  // the day-file folder; empty for the working folder
    bool raw = false;    // the text area's bytes as they stand, as with --raw
    bool quiet = false;  // nothing at all when there is nothing to show
    std::ostream& out;
    std::ostream& err;
};

// Writes a Windows-1252 text as raw bytes or made fit for the terminal.
void WriteText(const CommandContext& context, std::string_view text1252);

// ahead [--quiet] [N]: today and the next N days (7 unless given, at most 366).
int Ahead(const CommandContext& context, std::span<const std::string> operands);

// notify: today's reminders, birthdays and name days as a desktop notification. With autostart
// ("on" or "off"), adds or removes the entry that runs it at login instead.
int Notify(const CommandContext& context, const std::string* autostart);

// ics [YEAR]: the entries of the day files as an iCalendar of that year (this year unless given).
int Ics(const CommandContext& context, std::span<const std::string> operands);

// check: reports every line of the day files that no view can show as meant; kFoundProblems
// when there is one.
inline constexpr int kFoundProblems = 1;
int Check(const CommandContext& context);

}  // namespace cli
