#include "almanac/dayfolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "charset/charset.h"
#include "charset/literal.h"
#include "files/folders.h"

namespace almanac {
namespace {

std::string Joined(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

std::string WorkingFolder() {
    std::string folder(4096, '\0');
    while (getcwd(folder.data(), folder.size()) == nullptr) {
        // A working folder that has been removed has no name to read files by.
        if (errno != ERANGE || folder.size() > (std::size_t{1} << 20))
            return {};
        folder.resize(folder.size() * 2);
    }
    folder.resize(folder.find('\0'));
    return folder;
}

// Copies a regular file byte for byte under a temporary name, then gives it its name, so that a
// copy cut short never stands as a day file. Nothing is replaced.
void CopyFile(const std::string& from, const std::string& to) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return;
    struct stat info {};
    const std::string partial = to + ".part";
    int out = -1;
    if (fstat(in, &info) == 0 && S_ISREG(info.st_mode))
        out = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool copied = out >= 0;
    char buffer[1 << 16];
    while (copied) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        copied = n > 0 && write(out, buffer, static_cast<std::size_t>(n)) == n;
    }
    close(in);
    if (out < 0)
        return;
    copied = close(out) == 0 && copied;
    // link() never replaces a file that is already there.
    if (!copied || link(partial.c_str(), to.c_str()) != 0) {
        unlink(partial.c_str());
        return;
    }
    unlink(partial.c_str());
}

}  // namespace

std::string UserDayFolder(const std::optional<std::string>& xdgDataHome,
                          const std::optional<std::string>& home) {
    const std::string data = files::XdgFolder(files::XdgKind::Data, xdgDataHome, home);
    return data.empty() ? data : Joined(data, "almiko");
}

bool HoldsDayFile(const std::string& folder) {
    for (const DayFile& file : DayFileTable) {
        struct stat info {};
        if (stat(DayFilePath(folder, file).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            return true;
    }
    return false;
}

std::string DayFilePath(std::string_view folder, const DayFile& file) {
    return Joined(folder, file.fileName);
}

DayFolder ChooseDayFolder(const DayFolderInputs& inputs) {
    if (inputs.given.has_value()) {
        DayFolder folder{*inputs.given, DayFolderSource::Given, DayFolderProblem::None};
        if (!folder.path.empty() && folder.path.front() != '/' && !inputs.current.empty())
            folder.path = Joined(inputs.current, folder.path);
        struct stat info {};
        if (folder.path.empty() || stat(folder.path.c_str(), &info) != 0)
            folder.problem = DayFolderProblem::Missing;
        else if (!S_ISDIR(info.st_mode))
            folder.problem = DayFolderProblem::NotAFolder;
        return folder;
    }
    std::string user = UserDayFolder(inputs.xdgDataHome, inputs.home);
    if (inputs.userFolder && !user.empty())
        return {std::move(user), DayFolderSource::User, DayFolderProblem::None};
    if (!inputs.current.empty() && HoldsDayFile(inputs.current))
        return {inputs.current, DayFolderSource::Current, DayFolderProblem::None};
    if (!user.empty())
        return {std::move(user), DayFolderSource::User, DayFolderProblem::None};
    return {inputs.current, DayFolderSource::Current, DayFolderProblem::None};
}

DayFolderInputs SystemDayFolderInputs(std::optional<std::string> given, bool userFolder) {
    return {std::move(given), WorkingFolder(), Environment("XDG_DATA_HOME"), Environment("HOME"),
            userFolder};
}

bool IsAlmanacFile(const DayFile& file) {
    return !file.usersOwn;
}

bool PrepareUserFolder(const std::string& folder, const std::string& samples) {
    struct stat info {};
    if (folder.empty() || lstat(folder.c_str(), &info) == 0)
        return true;
    if (!files::MakePrivateFolder(folder))
        return false;
    for (const DayFile& file : DayFileTable)
        if (IsAlmanacFile(file))
            CopyFile(DayFilePath(samples, file), DayFilePath(folder, file));
    return true;
}

std::string PathIn1252(std::string_view path) {
    return charset::IsValidUtf8(path) ? charset::Utf8To1252(path) : std::string(path);
}

std::string DayFolderMessage(const DayFolder& folder) {
    const std::string name = PathIn1252(folder.path);
    switch (folder.problem) {
        case DayFolderProblem::Missing:
            return "Päivätiedostojen kansiota ei löydy: "_ansi + name;
        case DayFolderProblem::NotAFolder:
            return "Ei ole kansio: " + name;
        case DayFolderProblem::None:
            break;
    }
    return {};
}

}  // namespace almanac
