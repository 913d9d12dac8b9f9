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
    bool userFolder = false;                 // the user's own folder asked for by name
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
// it is not a folder, and nothing else is then tried); the user's own folder when it is asked
// for (the desktop entry does, whatever folder the launcher starts in); the working folder when
// it holds at least one of the five day files as a regular file; the user's own folder,
// $XDG_DATA_HOME/almiko, or
// ~/.local/share/almiko when that variable is unset, empty or relative. Without an absolute home
// either, the working folder it is. The user's folder need not exist.
DayFolder ChooseDayFolder(const DayFolderInputs& inputs);

// The inputs of this process: the given folder, the working folder and the environment.
DayFolderInputs SystemDayFolderInputs(std::optional<std::string> given, bool userFolder = false);

// The user's own day-file folder for these environment values, or empty when neither names an
// absolute folder.
std::string UserDayFolder(const std::optional<std::string>& xdgDataHome,
                          const std::optional<std::string>& home);

// Whether folder holds at least one of the day files as a regular file (links followed).
bool HoldsDayFile(const std::string& folder);

// Whether a day file is one of the almanac files that come with the program (name days,
// history, birthdays, the word of the day, holidays and flag days) rather than the user's own
// reminders.
bool IsAlmanacFile(const DayFile& file);

// The first start of the desktop program: when the user's own folder does not exist, makes it
// (mode 0700, and so any missing folder above it) with copies of the almanac files that samples
// holds (IsAlmanacFile; the reminders are the user's own and start absent), as UTF-8 with LF
// line ends; a line of a sample that is not UTF-8 is Windows-1252. The folder is built beside
// its place (".almiko.new") and renamed into place whole, so that it is either complete or
// absent; what an interrupted build left is removed and the folder built anew at the next
// start. A folder that exists is left as it is, except that what an earlier version's cut-short
// first start left there (a copy under the name "ALMIKO.HIS.part") is completed: the missing
// copies are made and the leftover removed. A sample that is missing or no regular file is
// left out. A file that came with the program after the folder was made (the holidays and flag
// days) is copied into a folder that exists once: the folder lists what it has been given in
// ".almiko-annetut", and a listed file the user has removed stays removed. False when the
// folder is still missing (it could not be made, or a copy could not be written: a full disk).
bool PrepareUserFolder(std::string folder, const std::string& samples);

// The path of a day file in folder; an empty folder stands for the working folder.
std::string DayFilePath(std::string_view folder, const DayFile& file);

// A folder's path for a Windows-1252 text: turned from UTF-8 into 1252 when it is UTF-8 (a
// character the code page lacks shows as '?'), else its bytes as they are.
std::string PathIn1252(std::string_view path);

// The message for a problem with the given folder (Windows-1252) with the folder's path
// (PathIn1252); empty when there is no problem.
std::string DayFolderMessage(const DayFolder& folder);

}  // namespace almanac
