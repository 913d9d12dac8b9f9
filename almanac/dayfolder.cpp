#include "almanac/dayfolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "charset/charset.h"
#include "charset/literal.h"

namespace almanac {
namespace {

bool IsAbsolute(const std::optional<std::string>& path) {
    return path.has_value() && !path->empty() && path->front() == '/';
}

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

}  // namespace

std::string UserDayFolder(const std::optional<std::string>& xdgDataHome,
                          const std::optional<std::string>& home) {
    // A relative value is to be ignored, as the XDG base directory rules say.
    if (IsAbsolute(xdgDataHome))
        return Joined(*xdgDataHome, "almiko");
    if (IsAbsolute(home))
        return Joined(*home, ".local/share/almiko");
    return {};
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
    if (!inputs.current.empty() && HoldsDayFile(inputs.current))
        return {inputs.current, DayFolderSource::Current, DayFolderProblem::None};
    std::string user = UserDayFolder(inputs.xdgDataHome, inputs.home);
    if (!user.empty())
        return {std::move(user), DayFolderSource::User, DayFolderProblem::None};
    return {inputs.current, DayFolderSource::Current, DayFolderProblem::None};
}

DayFolderInputs SystemDayFolderInputs(std::optional<std::string> given) {
    return {std::move(given), WorkingFolder(), Environment("XDG_DATA_HOME"), Environment("HOME")};
}

std::string DayFolderMessage(const DayFolder& folder) {
    const std::string name =
        charset::IsValidUtf8(folder.path) ? charset::Utf8To1252(folder.path) : folder.path;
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
