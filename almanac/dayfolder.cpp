#include "almanac/dayfolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "charset/charset.h"
#include "charset/literal.h"
#include "files/atomic_write.h"
#include "files/folders.h"
#include "files/read.h"
#include "files/test_seams.h"

namespace almanac {
namespace {

std::string Joined(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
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

// A first start's copy of a sample is at most this large; a larger one is no sample of ours.
constexpr std::size_t kMaxSampleBytes = std::size_t{64} << 20;

// A sample's text as the user's copy holds it: UTF-8 with LF line ends, which the desktop's
// editors, grep and terminals read right. Each line that is not UTF-8 already is Windows-1252.
std::string Utf8WithLineFeeds(std::string_view text) {
    std::string copy;
    copy.reserve(text.size() + text.size() / 8);
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        const bool ended = newline != std::string_view::npos;
        text.remove_prefix(ended ? newline + 1 : text.size());
        if (ended && line.ends_with('\r'))
            line.remove_suffix(1);
        copy += charset::IsValidUtf8(line) ? std::string(line) : charset::Utf8From1252(line);
        if (ended)
            copy += '\n';
    }
    return copy;
}

// Writes the user's copy of one sample, whole or not at all, and never over a file that is
// there. A sample that is missing or no regular file is left out; false when the copy cannot be
// written (a full disk).
bool CopySample(const std::string& from, const std::string& to) {
    const std::optional<files::FileStart> sample = files::ReadRegularFile(from, kMaxSampleBytes);
    if (!sample || sample->cut)
        return true;
    files::NewFile copy;
    return copy.Create(to, 0600) && copy.Write(Utf8WithLineFeeds(sample->bytes)) && copy.Publish();
}

// A first start of an earlier version that was cut short left the user's folder with some of
// the almanac files and the copy it was making under the name "ALMIKO.HIS.part". Where such a
// name is there, the copies that are missing are made and the leftover removed; a file the
// folder holds is never touched, and without a leftover the folder is the user's as it stands.
void CompleteEarlierFirstStart(const std::string& folder, const std::string& samples) {
    bool interrupted = false;
    for (const DayFile& file : DayFileTable) {
        struct stat info {};
        const std::string partial = DayFilePath(folder, file) + ".part";
        if (IsAlmanacFile(file) && lstat(partial.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            unlink(partial.c_str());
            interrupted = true;
        }
    }
    for (const DayFile& file : DayFileTable) {
        struct stat info {};
        const std::string copy = DayFilePath(folder, file);
        if (interrupted && IsAlmanacFile(file) && lstat(copy.c_str(), &info) != 0)
            CopySample(DayFilePath(samples, file), copy);
    }
}

// The day files that came with the program after the user's folder may have been made: an
// existing folder is given each of them once, at the next start. The folder keeps the names it
// has been given in a small list of its own, so that a file the user has since removed stays
// removed, and the list goes wherever the folder goes (a copy, a backup).
constexpr DayFileKind kAddedLater[] = {DayFileKind::Holidays};
constexpr const char* kGivenListName = ".almiko-annetut";
constexpr std::size_t kMaxGivenListBytes = 4096;

// Gives the folder each later file it has not had yet, and adds to its list the ones it holds
// now. A file that is there (the user's own) is never touched; one whose sample is missing, or
// whose copy could not be written, is not listed and is tried again at the next start.
void GiveLaterFiles(const std::string& folder, const std::string& samples) {
    const std::string listPath = Joined(folder, kGivenListName);
    std::string list;
    if (const auto read = files::ReadRegularFile(listPath, kMaxGivenListBytes)) {
        // A list this long is none of ours: it is left as it is, and nothing is given.
        if (read->cut)
            return;
        list = read->bytes;
    }
    const auto listed = [&list](std::string_view name) {
        for (std::string_view rest = list; !rest.empty();) {
            const std::size_t newline = rest.find('\n');
            std::string_view line = rest.substr(0, newline);
            if (line.ends_with('\r'))
                line.remove_suffix(1);
            if (line == name)
                return true;
            rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
        }
        return false;
    };
    std::string added;
    for (const DayFileKind kind : kAddedLater) {
        const DayFile& file = DayFileOf(kind);
        if (listed(file.fileName))
            continue;
        struct stat info {};
        const std::string copy = DayFilePath(folder, file);
        if (lstat(copy.c_str(), &info) != 0)
            CopySample(DayFilePath(samples, file), copy);
        if (lstat(copy.c_str(), &info) == 0)
            added += std::string(file.fileName) + '\n';
    }
    if (added.empty())
        return;
    if (!list.empty() && list.back() != '\n')
        list += '\n';
    // Not written (a full disk): the files are there, and the next start lists them.
    (void)files::WriteFileAtomically(listPath, list + added);
}

// Builds the user's folder under a name beside it and renames it into place whole, so that the
// folder is either complete or absent. What an interrupted build left is removed and built
// anew. Other first starts wait on the lock of the folder above.
bool BuildUserFolder(const std::string& folder, const std::string& samples) {
    const std::string parent = files::FolderOf(folder);
    const files::Descriptor above(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Without a lock (a file system that has none) the rename below still never replaces.
    if (above)
        (void)flock(above.get(), LOCK_EX);
    struct stat info {};
    if (lstat(folder.c_str(), &info) == 0)
        return true;
    const std::string building = parent + "/." + files::NameOf(folder) + ".new";
    std::error_code ignored;
    std::filesystem::remove_all(building, ignored);
    if (mkdir(building.c_str(), 0700) != 0)
        return false;
    files::testing::Reached("folder begun");
    bool complete = true;
    for (const DayFile& file : DayFileTable) {
        if (complete && IsAlmanacFile(file)) {
            complete = CopySample(DayFilePath(samples, file), DayFilePath(building, file));
            files::testing::Reached("copied");
        }
    }
    // The copies' names are durable before the folder takes its own.
    files::SyncFolderOf(building + "/.");
    if (complete && rename(building.c_str(), folder.c_str()) == 0) {
        files::testing::Reached("renamed");
        files::SyncFolderOf(folder);
        return true;
    }
    std::filesystem::remove_all(building, ignored);
    return lstat(folder.c_str(), &info) == 0;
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
    return {std::move(given), WorkingFolder(), files::Environment("XDG_DATA_HOME"),
            files::Environment("HOME"), userFolder};
}

bool IsAlmanacFile(const DayFile& file) {
    return !file.usersOwn;
}

bool PrepareUserFolder(std::string folder, const std::string& samples) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    struct stat info {};
    if (folder.empty())
        return true;
    if (lstat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            CompleteEarlierFirstStart(folder, samples);
            GiveLaterFiles(folder, samples);
        }
        return true;
    }
    if (!files::MakePrivateFolder(files::FolderOf(folder)) || !BuildUserFolder(folder, samples))
        return false;
    // The new folder holds the later files already; listing them keeps them removed once the
    // user removes them.
    GiveLaterFiles(folder, samples);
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
