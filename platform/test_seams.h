// Seams in the window framework for the in-process tests: failing the timer, watching and
// answering message boxes, finding the running dialog. The testing library (platform/testing.h)
// brings them with it; the program itself never calls them.
#pragma once

#include <functional>
#include <string>

#include "platform/wintypes.h"

namespace platform {

// While set, SetTimer fails (returns 0), as when Windows has no timer left.
void FailSetTimerForTesting(bool fail);

// Called at the start of every MessageBox with its 1252 text, caption and type bits; an empty
// function stops the watching.
void ObserveMessageBoxesForTesting(
    std::function<void(const char* text, const char* caption, unsigned type)> observer);

// The innermost message box on screen.
struct TMessageBoxSeen {
    std::string text;     // Windows-1252, as passed to MessageBox
    std::string caption;  // Windows-1252
    unsigned type = 0;
};
// True while a message box is open; seen receives what it shows.
bool ActiveMessageBox(TMessageBoxSeen& seen);
// Presses the innermost message box's button for IDOK, IDYES or IDNO; false without such a
// box or button.
bool AnswerMessageBox(int idButton);

// How many times the folder watches have reported a settled burst of changes so far.
int FolderChangesReportedForTesting();

// The innermost dialog running modally (TInputDialog or another TDialog), or nullptr.
TWindowsObject* ActiveModalDialog();

}  // namespace platform
