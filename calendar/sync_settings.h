// Where sync sends the day files: the [Kalenteri] section of the settings file almiko.ini.
//
//   [Kalenteri]
//   Osoite=https://dav.example.org/calendars/me/almiko/   the calendar collection's URL
//   Kayttaja=me                                          the user name
//   Salasanakomento=pass show almiko                     prints the password on its first line
//   Tiedostot=MUI,SYN                                    the day files that go (default MUI)
//   Aikaraja=60                                          seconds a request may take (1–3600)
//   Varmenteet=~/oma-ca.pem                              the CAs to trust, in place of the system's
//
// The password is never stored: the command gives it for one run.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace calendar {

inline constexpr std::string_view kCalendarSection = "Kalenteri";

// How long one request of sync may take, unless Aikaraja says.
inline constexpr int kDefaultTimeout = 60;
inline constexpr int kLongestTimeout = 3600;

struct CalendarSettings {
    std::string url;
    std::string user;
    std::string passwordCommand;
    std::vector<std::size_t> files;  // indices into almanac::DayFileTable, in its order
    int timeoutSeconds = kDefaultTimeout;
    std::string certificates;  // a PEM file of CA certificates; empty for the system's CAs
};

// Reads the section through the settings file's own reader. False with a one-line Finnish
// problem (UTF-8) when a value is missing or not one sync can use; the problem begins with the
// settings file's path.
bool ReadCalendarSettings(CalendarSettings& settings, std::string& problem);

// The same rules on values already read (the tests give them).
bool CheckCalendarSettings(std::string_view url, std::string_view user,
                           std::string_view passwordCommand, std::string_view files,
                           CalendarSettings& settings, std::string& problem);

// An Aikaraja value: empty for the default, else whole seconds 1 … kLongestTimeout.
bool ReadTimeout(std::string_view text, int& seconds);

// A Varmenteet value: empty, or a readable file named by an absolute path or one beginning
// with ~/ (the home folder). False with a problem otherwise.
bool ReadCertificatesFile(std::string_view text, const std::string& home, std::string& path,
                          std::string& problem);

// A word of a command as a shell gives it: ~ and a word beginning with ~/ name the home folder.
std::string WithHomeFolder(const std::string& word, const std::string& home);

// A command line split into words as a shell would split a simple command, without a shell
// (GLib's g_shell_parse_argv): blanks separate, '…' keeps everything, "…" and a backslash keep
// the next character, nothing is expanded. False for an open quote.
bool SplitCommandWords(std::string_view command, std::vector<std::string>& words);

// Runs the password command (without a shell, its standard error the user's) and gives the first
// line of what it prints. False with a problem when it cannot start, fails, or prints no line.
bool RunPasswordCommand(const std::string& command, std::string& password, std::string& problem);

}  // namespace calendar
