// The desktop's text editor, which the setting notepad.exe stands for.
#pragma once

#include <string>

namespace platform {

// Opens file in the desktop's text editor, without waiting for it: the application the desktop
// associates with text/plain, started on the file as a text file whatever its content looks
// like (CSV-like, binary bytes, empty) and whether or not it exists yet; else $VISUAL or $EDITOR
// in a terminal; else a common text editor found on PATH. The desktop's own rules decide (GIO:
// mimeapps.list, the Exec line's field codes, Terminal=true). A relative file is taken from the
// working folder; an empty one opens the editor without a file. Every process started is watched
// (WatchStartedProgram). False when no editor could be started, and why (in Finnish, for the
// user: that the desktop's editor needs a terminal and there is none, say) in `why`. Nothing is
// created.
bool StartDesktopEditor(const std::string& file, std::string& why);

}  // namespace platform
