// Which folder the day files are read from. Both front ends ask ChooseDayFolder once at start
// and name every day file (the composer, the editor's command line) inside the folder it gives.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "almanac/daytext.h"

namespace almanac {

// What the choice looks at. The front ends fill it from the command line, the working folder
// and the environment (SystemDayFolderInputs); tests fill it themselves.
struct DayFolderInputs {
    std::optional<std::string> given;        // the folder named on the command line
    std::string current;                     // the working folder, absolute; empty when unknown
    std::optional<std::string> xdgDataHome;  // $XDG_DATA_HOME
    std::optional<std::string> home;         // $HOME
};

enum class DayFolderSource {
    Given,    // named on the command line
    Current,  // the working folder, which holds a day file (as the program always read it)
    User,     // the user's own folder, $XDG_DATA_HOME/almiko
};

enum class DayFolderProblem {
    None,
    Missing,     // the given folder does not exist
    NotAFolder,  // the given name is something else than a folder
};

struct DayFolder {
    std::string path;  // absolute whenever the working folder is known
    DayFolderSource source = DayFolderSource::Current;
    DayFolderProblem problem = DayFolderProblem::None;
};

// The first of: the given folder (a relative one taken from the working folder; a problem when
// it is not a folder, and nothing else is then tried); the working folder when it holds at least
// one of the five day files as a regular file; the user's own folder, $XDG_DATA_HOME/almiko, or
// ~/.local/share/almiko when that variable is unset, empty or relative. Without an absolute home
// either, the working folder it is. The user's folder need not exist.
DayFolder ChooseDayFolder(const DayFolderInputs& inputs);

// The inputs of this process: the given folder, the working folder and the environment.
DayFolderInputs SystemDayFolderInputs(std::optional<std::string> given);

// The user's own day-file folder for these environment values, or empty when neither names an
// absolute folder.
std::string UserDayFolder(const std::optional<std::string>& xdgDataHome,
                          const std::optional<std::string>& home);

// Whether folder holds at least one of the day files as a regular file (links followed).
bool HoldsDayFile(const std::string& folder);

// The path of a day file in folder; an empty folder stands for the working folder.
std::string DayFilePath(std::string_view folder, const DayFile& file);

// The message for a problem with the given folder (Windows-1252) with the folder's path, which is
// turned from UTF-8 into 1252 when it is UTF-8; empty when there is no problem.
std::string DayFolderMessage(const DayFolder& folder);

}  // namespace almanac
