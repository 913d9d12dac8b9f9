#include "platform/system/winexec.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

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

// Everything posix_spawnp needs, prepared before the fork: the intermediate process only calls
// posix_spawnp and writes one number.
class SpawnSetup {
  public:
    SpawnSetup() {
        ok_ = posix_spawnattr_init(&attributes_) == 0;
        ok_ = posix_spawn_file_actions_init(&actions_) == 0 && ok_;
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        // A session of its own, so that closing our terminal or our process group does not end
        // the editor; and the signal state of a fresh program, not ours.
        ok_ = ok_ &&
              posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                         POSIX_SPAWN_SETSIGDEF) == 0 &&
              posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
              posix_spawnattr_setsigdefault(&attributes_, &all) == 0 &&
              posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0) ==
                  0;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        // Our own descriptors (the display connection, open files) are none of its business.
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

class Pipe {
  public:
    Pipe() { ok_ = pipe2(fds_, O_CLOEXEC) == 0; }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    bool ok() const { return ok_; }
    int read_end() const { return fds_[0]; }
    int write_end() const { return fds_[1]; }
    void CloseRead() { CloseOne(fds_[0]); }
    void CloseWrite() { CloseOne(fds_[1]); }

  private:
    void CloseOne(int& fd) {
        if (ok_ && fd >= 0)
            close(fd);
        fd = -1;
    }
    bool ok_ = false;
    int fds_[2] = {-1, -1};
};

// Starts `words` detached and returns 0 or the errno of the failed start. The program is the
// child of a short-lived intermediate process: when that has ended the program belongs to the
// system, which reaps it, so neither a zombie nor a SIGCHLD handler is needed here.
int Spawn(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    const SpawnSetup setup;
    Pipe result;
    if (!setup.ok() || !result.ok())
        return ENOMEM;

    const pid_t intermediate = fork();
    if (intermediate < 0)
        return errno;
    if (intermediate == 0) {
        pid_t program = 0;
        const int error = posix_spawnp(&program, argv[0], setup.actions(), setup.attributes(),
                                       argv.data(), environ);
        const ssize_t written = write(result.write_end(), &error, sizeof error);
        _exit(written == static_cast<ssize_t>(sizeof error) ? 0 : 1);
    }

    result.CloseWrite();
    int error = 0;
    std::size_t got = 0;
    char* into = reinterpret_cast<char*>(&error);
    while (got < sizeof error) {
        const ssize_t n = read(result.read_end(), into + got, sizeof error - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    int status = 0;
    while (waitpid(intermediate, &status, 0) < 0 && errno == EINTR) {
    }
    // The intermediate process died before it could tell: nothing is known to run.
    if (got != sizeof error)
        return EAGAIN;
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
    std::string name(program);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return name == "notepad" || name == "notepad.exe";
}

std::string WorkingDirectory() {
    std::string directory(4096, '\0');
    while (getcwd(directory.data(), directory.size()) == nullptr) {
        if (errno != ERANGE || directory.size() > (1u << 20))
            return {};
        directory.resize(directory.size() * 2);
    }
    directory.resize(directory.find('\0'));
    return directory;
}

// Whether `program` would be found on PATH as an executable file.
bool IsOnPath(const std::string& program) {
    const char* path = getenv("PATH");
    std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (;;) {
        const std::size_t colon = rest.find(':');
        std::string_view directory = rest.substr(0, colon);
        if (directory.empty())
            directory = ".";  // an empty entry means the working directory
        std::string candidate;
        candidate.append(directory).append("/").append(program);
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        if (colon == std::string_view::npos)
            return false;
        rest.remove_prefix(colon + 1);
    }
}

// What Notepad does with its file names, done for the desktop's editor: the desktop may open
// the file from another process with another working directory, so a relative name becomes
// absolute; and as Notepad offers to create a file it cannot find, a missing file named
// relative to the working directory is created empty (never truncating or replacing anything),
// because xdg-open refuses to open a file that does not exist.
std::vector<std::string> DesktopEditorCommand(const std::vector<std::string>& notepad) {
    constexpr const char* kOpener = "xdg-open";
    std::vector<std::string> words{kOpener};
    const std::string directory = WorkingDirectory();
    // No file is made for an opener that is not there.
    const bool canOpen = IsOnPath(kOpener);
    for (std::size_t i = 1; i < notepad.size(); ++i) {
        std::string word = notepad[i];
        if (canOpen && !word.empty() && word.front() != '-' && word.front() != '/' &&
            !directory.empty()) {
            const int fd =
                open(word.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
            if (fd >= 0)
                close(fd);
            word = directory + "/" + word;
        }
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace
}  // namespace platform

unsigned WinExec(const char* commandLine, unsigned /*show*/) {
    if (commandLine == nullptr)
        return 2;
    const std::vector<std::string> words = platform::SplitCommandLine(commandLine);
    if (words.empty() || words.front().empty())
        return 2;
    int error = platform::Spawn(words);
    if (error == ENOENT && platform::IsNotepad(words.front())) {
        error = platform::Spawn(platform::DesktopEditorCommand(words));
    }
    return platform::WindowsError(error);
}
