/*
 * Works out which folders belong to the user, creates them on request and splits paths into folder
 * and name. The one-argument XdgFolder gathers the variable and the home folder and leaves the
 * choice to the other overload, which depends on its arguments alone. An empty result means that
 * no folder was found, and MakePrivateFolder refuses it.
 */
#include "files/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace files {
namespace {

bool IsAbsolute(const std::optional<std::string>& path) {
    return path.has_value() && !path->empty() && path->front() == '/';
}

const char* VariableOf(XdgKind kind) {
    switch (kind) {
        case XdgKind::Data:
            return "XDG_DATA_HOME";
        case XdgKind::Config:
            return "XDG_CONFIG_HOME";
        case XdgKind::State:
            return "XDG_STATE_HOME";
    }
    return "";
}

const char* UnderHome(XdgKind kind) {
    switch (kind) {
        case XdgKind::Data:
            return ".local/share";
        case XdgKind::Config:
            return ".config";
        case XdgKind::State:
            return ".local/state";
    }
    return "";
}

// The folder must not be empty, as back() needs a character; IsAbsolute sees to that in XdgFolder.
// A home of / gives /.config, without a doubled slash.
std::string Joined(const std::string& folder, const char* name) {
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

bool MakePrivateFolder(const std::string& folder) {
    if (folder.empty())
        return false;
    // Starts at 1 to pass over a leading slash: /a/b makes /a, then, with no slash left, the whole
    // path. A part ending in a slash, as from a//b, is skipped.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (!part.empty() && part.back() != '/' && mkdir(part.c_str(), 0700) != 0 &&
            errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos)
            break;
    }
    // EEXIST also comes from a plain file of that name, so only this check tells that a folder is
    // there.
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string XdgFolder(XdgKind kind, const std::optional<std::string>& variable,
                      const std::optional<std::string>& home) {
    if (IsAbsolute(variable))
        return *variable;
    if (IsAbsolute(home))
        return Joined(*home, UnderHome(kind));
    return {};
}

std::string XdgFolder(XdgKind kind) {
    const std::string home = HomeFolder();
    return XdgFolder(kind, Environment(VariableOf(kind)),
                     home.empty() ? std::nullopt : std::optional(home));
}

std::string HomeFolder() {
    if (const std::optional<std::string> home = Environment("HOME"); IsAbsolute(home))
        return *home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives 0 with found null, so both are tested. pw_dir points into
    // buffer and is copied into the returned string before that goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace files
