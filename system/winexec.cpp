#include "system/winexec.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "charset/ascii.h"
#include "system/desktop_editor.h"
#include "system/failure_report.h"

extern char** environ;

namespace platform {

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < commandLine.size(); ++i) {
        const char c = commandLine[i];
        if (quoted) {
            if (c != '"') {
                word += c;
            } else if (i + 1 < commandLine.size() && commandLine[i + 1] == '"') {
                word += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == ' ' || c == '\t') {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            quoted = c == '"';
            if (!quoted)
                word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

namespace {

// Everything posix_spawnp needs for a program of its own: a session of its own, so that closing
// our terminal or our process group does not end the editor; the signal state of a fresh
// program, not ours; standard input from /dev/null; none of our descriptors.
class SpawnSetup {
  public:
    SpawnSetup() {
        ok_ = posix_spawnattr_init(&attributes_) == 0;
        ok_ = posix_spawn_file_actions_init(&actions_) == 0 && ok_;
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        ok_ = ok_ &&
              posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                         POSIX_SPAWN_SETSIGDEF) == 0 &&
              posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
              posix_spawnattr_setsigdefault(&attributes_, &all) == 0 &&
              posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0) ==
                  0;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        ok_ = ok_ && posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1) == 0;
#endif
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    bool ok() const {
        return ok_;
    }
    const posix_spawnattr_t* attributes() const {
        return &attributes_;
    }
    const posix_spawn_file_actions_t* actions() const {
        return &actions_;
    }

  private:
    bool ok_ = false;
    posix_spawnattr_t attributes_;
    posix_spawn_file_actions_t actions_;
};

// Starts `words` and returns 0 or the errno of the failed start. posix_spawnp reports a program
// that cannot be run (not found, not executable) itself, before it returns.
int Spawn(const std::vector<std::string>& words, const char* commandLine) {
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    const SpawnSetup setup;
    if (!setup.ok())
        return ENOMEM;
    pid_t program = 0;
    const int error =
        posix_spawnp(&program, argv[0], setup.actions(), setup.attributes(), argv.data(), environ);
    if (error == 0)
        WatchStartedProgram(program, commandLine);
    return error;
}

unsigned WindowsError(int error) {
    switch (error) {
        case 0:
            return 33;
        case ENOENT:
            return 2;  // file not found
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return 3;  // path not found
        case EACCES:
        case EPERM:
        case EISDIR:
        case ETXTBSY:
            return 5;  // access denied
        case ENOEXEC:
            return 11;  // not a program
        default:
            return 0;  // out of memory or resources
    }
}

bool IsNotepad(std::string_view program) {
    const std::size_t separator = program.find_last_of("/\\");
    if (separator != std::string_view::npos)
        program.remove_prefix(separator + 1);
    const std::string name = charset::AsciiLowerCopy(program);
    return name == "notepad" || name == "notepad.exe";
}

// Notepad's own switches: a slash and one or two letters (/A, /W, /P, /PT). A file's path has
// more to it than that.
bool IsNotepadSwitch(std::string_view word) {
    if (word.size() < 2 || word.size() > 3 || word.front() != '/')
        return false;
    return std::all_of(word.begin() + 1, word.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// The file Notepad would open for these words: its switches dropped, the rest of the line one
// name, as Notepad reads it.
std::string NotepadFile(const std::vector<std::string>& words) {
    std::size_t first = 1;
    while (first < words.size() && IsNotepadSwitch(words[first])) ++first;
    std::string file;
    for (std::size_t i = first; i < words.size(); ++i) {
        if (i > first)
            file += ' ';
        file += words[i];
    }
    return file;
}

}  // namespace

}  // namespace platform

namespace platform {
namespace {

std::string& LastError() {
    static std::string error;
    return error;
}

// Answers a failed start, keeping why for LastStartError.
unsigned Refused(unsigned code, std::string why) {
    LastError() = std::move(why);
    return code;
}

}  // namespace

const std::string& LastStartError() {
    return LastError();
}

}  // namespace platform

unsigned WinExec(const char* commandLine, unsigned /*show*/) {
    // Whatever has ended since the last start is collected even where no event loop watches.
    platform::ReapStartedPrograms();
    const std::vector<std::string> words =
        platform::SplitCommandLine(commandLine != nullptr ? commandLine : "");
    if (words.empty() || words.front().empty())
        return platform::Refused(2, "tyhjä komento");
    const int error = platform::Spawn(words, commandLine);
    if (error == ENOENT && platform::IsNotepad(words.front())) {
        if (platform::StartDesktopEditor(platform::NotepadFile(words)))
            return 33;
        return platform::Refused(2, "työpöydän tekstieditoria ei löytynyt");
    }
    const unsigned code = platform::WindowsError(error);
    return code < 32 ? platform::Refused(code, platform::SystemErrorText(error)) : code;
}
