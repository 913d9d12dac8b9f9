// The user's folders: the XDG base folders and private folders made for the program's files.
#pragma once

#include <optional>
#include <string>

namespace files {

// Makes folder and every missing folder above it, each readable by its owner only (0700), as
// the XDG rules ask. True when folder is a folder at the end; one that exists is left as it is.
bool MakePrivateFolder(const std::string& folder);

// The XDG base folders the program uses.
enum class XdgKind {
    Data,    // $XDG_DATA_HOME, else ~/.local/share
    Config,  // $XDG_CONFIG_HOME, else ~/.config
    State,   // $XDG_STATE_HOME, else ~/.local/state
};

// The base folder for these values of its variable and of the home folder: the variable when it
// is an absolute path (a relative one is to be ignored, the XDG rules say), else its place under
// an absolute home. Empty when neither is absolute.
std::string XdgFolder(XdgKind kind, const std::optional<std::string>& variable,
                      const std::optional<std::string>& home);

// The same for this process: its environment and HomeFolder().
std::string XdgFolder(XdgKind kind);

// The value of an environment variable of this process; none when it is unset.
std::optional<std::string> Environment(const char* name);

// The user's home folder: $HOME when it is absolute, else the user database's entry for the
// user running the program. Empty when neither names one.
std::string HomeFolder();

// The folder part of a path ("." for a bare name) and its last part.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

}  // namespace files
