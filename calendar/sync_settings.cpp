/*
 * Reads and checks the calendar section of the settings file, and runs the command that supplies
 * the password. ReadCalendarSettings fetches the values as text, hands the address, user, command
 * and day files to CheckCalendarSettings, then the timeout and the certificates to their own
 * readers, and stops at the first problem. Settings may be partly filled after a failure, so they
 * count only when the result is true. RunPasswordCommand is a separate step: it splits the command
 * line, starts the program without a shell and gives the password to its caller, not to the
 * settings.
 */
#include "calendar/sync_settings.h"

#include <glib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

#include "almanac/dayfiles.h"
#include "calendar/caldav.h"
#include "charset/ascii.h"
#include "files/folders.h"
#include "options/options.h"
#include "system/failure_report.h"
#include "system/profile.h"

namespace calendar {
namespace {

constexpr const char* kSettingsFile = "almiko.ini";
constexpr std::string_view kDefaultFiles = "MUI";

// A password is a line; a command that prints more than this is no password command.
constexpr std::size_t kMaxPasswordOutput = 64 * 1024;

// "MUI,SYN" as day-file indices in the table's order; false for a name that is no day file.
bool ParseFiles(std::string_view list, std::vector<std::size_t>& files, std::string& problem) {
    // One flag per table row, not a list of indices, so a file named twice is taken once:
    // "SYN,MUI,MUI" and "MUI,SYN" give the same result.
    std::vector<bool> chosen(almanac::DayFileTable.size(), false);
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view name = charset::Trimmed(list.substr(0, comma));
        // After the last name the list has to be emptied explicitly: npos + 1 wraps to 0, and
        // substr(0) would give the same list again without end.
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        // Empty names are skipped, so "MUI,,SYN" and a comma at the end are accepted.
        if (name.empty())
            continue;
        const std::optional<std::size_t> file = almanac::FindDayFile(name);
        // One unknown name refuses the whole list, before any index has been added to files.
        if (!file) {
            problem = "[Kalenteri] Tiedostot: tuntematon päivätiedosto " +
                      options::ArgumentForMessage(name);
            return false;
        }
        chosen[*file] = true;
    }
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        if (chosen[i])
            files.push_back(i);
    }
    // A list such as "," names nothing and ends here. An empty value does not, since
    // CheckCalendarSettings puts the default in its place.
    if (files.empty()) {
        problem = "[Kalenteri] Tiedostot ei nimeä yhtään päivätiedostoa";
        return false;
    }
    return true;
}

}  // namespace

// The tests run in a fixed order and the first that fails gives the message. The password test
// comes before the messages that quote the URL.
bool CheckCalendarSettings(std::string_view url, std::string_view user,
                           std::string_view passwordCommand, std::string_view files,
                           CalendarSettings& settings, std::string& problem) {
    if (url.empty()) {
        problem = "[Kalenteri] Osoite puuttuu (kalenterin osoite)";
        return false;
    }
    // Never repeated in a message: what the URL holds may be the password itself.
    if (UrlHoldsPassword(std::string(url))) {
        problem =
            "[Kalenteri] Osoitteessa on salasana: poista se osoitteesta ja anna se "
            "Salasanakomento-asetuksella";
        return false;
    }
    // A query or a fragment, or a broken escape, makes no collection's URL: its members could
    // not be told from other resources.
    if (!IsCollectionUrl(std::string(url)) && IsSafeCalendarUrl(std::string(url))) {
        // Reached when the address passes IsSafeCalendarUrl but is no collection's. An address
        // that fails both goes on to the next test, whose message is about the scheme and the
        // host.
        problem = "[Kalenteri] Osoite " + options::ArgumentForMessage(url) +
                  " ei kelpaa kalenterin osoitteeksi: siinä on ?- tai #-osa tai väärä %-merkintä";
        return false;
    }
    if (!IsSafeCalendarUrl(std::string(url))) {
        problem = "[Kalenteri] Osoite " + options::ArgumentForMessage(url) +
                  " ei kelpaa: vain https://, tai http:// omaan koneeseen";
        return false;
    }
    if (user.empty()) {
        problem = "[Kalenteri] Kayttaja puuttuu (käyttäjätunnus)";
        return false;
    }
    if (passwordCommand.empty()) {
        problem = "[Kalenteri] Salasanakomento puuttuu (esimerkiksi pass show almiko)";
        return false;
    }
    // The views are copied into the settings' own strings. If the file list is then refused, these
    // three stay set while files is left empty.
    settings.url = url;
    settings.user = user;
    settings.passwordCommand = passwordCommand;
    // ParseFiles appends, so indices from an earlier call have to go first.
    settings.files.clear();
    return ParseFiles(files.empty() ? kDefaultFiles : files, settings.files, problem);
}

bool ReadTimeout(std::string_view text, int& seconds) {
    if (text.empty()) {
        seconds = kDefaultTimeout;
        return true;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so "60s" is caught by the end
    // test; a number too large for int is caught by the error, and "0" by the range. Seconds keeps
    // its old value on failure.
    if (error != std::errc() || end != text.data() + text.size() || value < 1 ||
        value > kLongestTimeout) {
        return false;
    }
    seconds = value;
    return true;
}

bool ReadCertificatesFile(std::string_view text, const std::string& home, std::string& path,
                          std::string& problem) {
    // Cleared at once, so an empty value and every failure leave an empty path; it is set only
    // after all the tests have passed.
    path.clear();
    if (text.empty())
        return true;
    // The home folder is filled in before the test for a leading '/'. With no home folder known,
    // "~/ca.pem" stays as written and is refused there.
    const std::string named = WithHomeFolder(std::string(text), home);
    struct stat status {};
    if (!named.starts_with('/')) {
        problem = "[Kalenteri] Varmenteet " + options::ArgumentForMessage(text) +
                  " ei kelpaa: anna tiedoston koko polku (tai ~/...)";
        return false;
    }
    std::string reason;
    // errno belongs to the call that failed: when stat fails, access is not called and cannot
    // overwrite it. stat follows symbolic links, so a link to a regular file is accepted.
    if (stat(named.c_str(), &status) != 0 || access(named.c_str(), R_OK) != 0)
        reason = platform::SystemErrorText(errno);
    else if (!S_ISREG(status.st_mode))
        reason = "ei tavallinen tiedosto";
    if (!reason.empty()) {
        problem = "[Kalenteri] Varmenteet " + options::ArgumentForMessage(named) +
                  ": tiedostoa ei voi lukea (" + options::ArgumentForMessage(reason) + ")";
        return false;
    }
    path = named;
    return true;
}

std::string WithHomeFolder(const std::string& word, const std::string& home) {
    // Only the user's own home is filled in: "~other/x" stays as it is.
    if (home.empty() || (word != "~" && !word.starts_with("~/")))
        return word;
    // Dropping just the '~' keeps the slash: "~/ca.pem" with home "/home/me" gives
    // "/home/me/ca.pem".
    return home + word.substr(1);
}

bool ReadCalendarSettings(CalendarSettings& settings, std::string& problem) {
    // The default is empty, so a key that is absent and one with no value are treated alike.
    const auto value = [](std::string_view key) {
        return GetPrivateProfileString(kCalendarSection, key, "", kSettingsFile);
    };
    const std::string path = platform::ProfilePath(kSettingsFile);
    // Every message gets the settings file's path in front, or its bare name when no path is
    // known.
    const std::string where = (path.empty() ? std::string(kSettingsFile) : path) + ": ";
    if (!CheckCalendarSettings(value("Osoite"), value("Kayttaja"), value("Salasanakomento"),
                               value("Tiedostot"), settings, problem)) {
        problem = where + problem;
        return false;
    }
    const std::string timeout = value("Aikaraja");
    // ReadTimeout gives no text of its own, so the whole message is built here, with the refused
    // value in it.
    if (!ReadTimeout(timeout, settings.timeoutSeconds)) {
        problem = where + "[Kalenteri] Aikaraja " + options::ArgumentForMessage(timeout) +
                  " ei kelpaa: sekunteja 1–" + std::to_string(kLongestTimeout);
        return false;
    }
    if (!ReadCertificatesFile(value("Varmenteet"), files::HomeFolder(), settings.certificates,
                              problem)) {
        problem = where + problem;
        return false;
    }
    return true;
}

bool SplitCommandWords(std::string_view command, std::vector<std::string>& words) {
    words.clear();
    gchar** argv = nullptr;
    GError* error = nullptr;
    // GLib wants a string that ends in a null character, which a view does not promise.
    const std::string text(command);
    if (!g_shell_parse_argv(text.c_str(), nullptr, &argv, &error)) {
        // Nothing but blanks is no command, yet no open quote either.
        const bool empty = g_error_matches(error, G_SHELL_ERROR, G_SHELL_ERROR_EMPTY_STRING);
        g_error_free(error);
        return empty;
    }
    // The words are copied out before GLib's array is freed.
    for (gchar** word = argv; *word != nullptr; ++word) words.emplace_back(*word);
    g_strfreev(argv);
    return true;
}

// The password is assigned only at the very end, so on failure the caller's string is untouched.
bool RunPasswordCommand(const std::string& command, std::string& password, std::string& problem) {
    std::vector<std::string> words;
    // A command of blanks alone splits without an error into no words, so the empty list needs its
    // own test; words[0] is used below.
    if (!SplitCommandWords(command, words) || words.empty()) {
        problem =
            "[Kalenteri] Salasanakomento ei ole komento: " + options::ArgumentForMessage(command);
        return false;
    }
    const std::string home = files::HomeFolder();
    // This must come before the pointers are taken: giving a word a new value can move its
    // characters.
    for (std::string& word : words) word = WithHomeFolder(word, home);
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    // The argument array must end with a null pointer. The pointers lead into words, which
    // therefore has to stay unchanged until the program has started.
    argv.push_back(nullptr);
    // Its standard input and error are the user's, so that it can ask for a passphrase; its
    // standard output comes here.
    GPid pid = 0;
    int out = -1;
    GError* error = nullptr;
    // G_SPAWN_DO_NOT_REAP_CHILD leaves the ended child for waitpid below; without it GLib would
    // take the exit status.
    if (!g_spawn_async_with_pipes(
            nullptr, argv.data(), nullptr,
            static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                     G_SPAWN_CHILD_INHERITS_STDIN),
            nullptr, nullptr, &pid, nullptr, &out, nullptr, &error)) {
        std::string reason = error->message;
        if (g_error_matches(error, G_SPAWN_ERROR, G_SPAWN_ERROR_NOENT))
            reason = platform::SystemErrorText(ENOENT);
        else if (g_error_matches(error, G_SPAWN_ERROR, G_SPAWN_ERROR_ACCES))
            reason = platform::SystemErrorText(EACCES);
        g_error_free(error);
        problem = "salasanakomentoa " + options::ArgumentForMessage(words[0]) +
                  " ei voitu käynnistää: " + options::ArgumentForMessage(reason);
        return false;
    }
    std::string output;
    char buffer[4096];
    // Reads to the end of the output before waiting for the child. The other way round, a child
    // that fills the pipe would wait for a reader while this waits for it to end.
    for (;;) {
        const ssize_t got = read(out, buffer, sizeof buffer);
        // A signal that interrupts the read is no end of output. Any other read error ends the
        // loop as the end does.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // Only the first line matters; the rest is read and dropped so the command can finish.
        if (output.size() < kMaxPasswordOutput)
            output.append(buffer, static_cast<std::size_t>(got));
    }
    std::fill(std::begin(buffer), std::end(buffer), '\0');
    close(out);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    g_spawn_close_pid(pid);
    // Without a newline, end is npos and the whole output is the line.
    const std::size_t end = output.find('\n');
    std::string line = output.substr(0, end);
    if (line.ends_with('\r'))
        line.pop_back();
    // The line is a copy, so overwriting the output here leaves it intact.
    std::fill(output.begin(), output.end(), '\0');
    // The exit status is judged before the text: what a failed or killed command printed is not
    // used as a password.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fill(line.begin(), line.end(), '\0');
        problem = "salasanakomento " + options::ArgumentForMessage(words[0]) + " epäonnistui";
        return false;
    }
    // Also met when the output begins with a newline, even if more lines follow.
    if (line.empty()) {
        problem =
            "salasanakomento " + options::ArgumentForMessage(words[0]) + " ei antanut salasanaa";
        return false;
    }
    password = std::move(line);
    return true;
}

}  // namespace calendar
