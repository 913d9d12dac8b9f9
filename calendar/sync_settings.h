// Where sync sends the day files: the [Kalenteri] section of the settings file almiko.ini.
//
//   [Kalenteri]
//   Osoite=https://dav.example.org/calendars/me/almiko/   the calendar collection's URL
//   Kayttaja=me                                          the user name
//   Salasanakomento=pass show almiko                     prints the password on its first line
//   Tiedostot=MUI,SYN                                    the day files that go (default MUI)
//   Aikaraja=60                                          seconds to wait for the server (1–3600)
//
// The password is never stored: the command gives it for one run.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace calendar {

inline constexpr std::string_view kCalendarSection = "Kalenteri";

// How long sync waits for a connection, and for the next byte of an answer, unless Aikaraja says.
inline constexpr int kDefaultTimeout = 60;
inline constexpr int kLongestTimeout = 3600;

struct CalendarSettings {
    std::string url;
    std::string user;
    std::string passwordCommand;
    std::vector<std::size_t> files;  // indices into almanac::DayFileTable, in its order
    int timeoutSeconds = kDefaultTimeout;
};

// Reads the section through the settings file's own reader. False with a one-line Finnish
// problem (UTF-8) when a value is missing or not one sync can use.
bool ReadCalendarSettings(CalendarSettings& settings, std::string& problem);

// The same rules on values already read (the tests give them).
bool CheckCalendarSettings(std::string_view url, std::string_view user,
                           std::string_view passwordCommand, std::string_view files,
                           CalendarSettings& settings, std::string& problem);

// An Aikaraja value: empty for the default, else whole seconds 1 … kLongestTimeout.
bool ReadTimeout(std::string_view text, int& seconds);

// A command line split into words as a shell would split a simple command, without a shell
// (GLib's g_shell_parse_argv): blanks separate, '…' keeps everything, "…" and a backslash keep
// the next character, nothing is expanded. False for an open quote.
bool SplitCommandWords(std::string_view command, std::vector<std::string>& words);

// Runs the password command (without a shell, its standard error the user's) and gives the first
// line of what it prints. False with a problem when it cannot start, fails, or prints no line.
bool RunPasswordCommand(const std::string& command, std::string& password, std::string& problem);

}  // namespace calendar
