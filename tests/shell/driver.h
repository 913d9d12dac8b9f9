// Drives the real program's windows in-process, as a user would: clicks at a control or at a
// point of a window, menu items picked by their labels, and the answers to modal dialogs and
// message boxes, queued before the command that opens them and given inside their loops.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/testing.h"

namespace shelltest {

// The modal window waiting for an answer: a running dialog or a message box. Texts are
// Windows-1252.
class Modal {
  public:
    // The framework dialog, or nullptr for a message box.
    TDialog* Dialog() const { return dialog_; }
    bool IsMessageBox() const { return dialog_ == nullptr; }
    std::string Caption() const;
    // A message box's text and its MB_ type bits.
    const std::string& Text() const { return box_.text; }
    unsigned Type() const { return box_.type; }
    // The text of a dialog's control.
    std::string ControlText(int id) const;
    // Replaces the text of a dialog's edit field.
    void TypeInto(int id, const char* text1252) const;
    // Clicks a dialog's control with the left button.
    void Click(int id) const;
    // Answers a message box with IDOK, IDYES or IDNO.
    void Answer(int answer) const;

  private:
    friend void RunPendingAnswer();
    TDialog* dialog_ = nullptr;
    platform::TMessageBoxSeen box_;
};

// Starts watching for modal windows (once per process; queuing an answer starts it too), so
// that one nobody expected fails the test instead of waiting for ever.
void WatchModalWindows();
// Queues the answer to the next modal window that opens. Answers are used in order; one that is
// not used within a few seconds fails the test, and a modal window that opens with no answer
// queued fails it too and is closed with Cancel, No or OK.
void AnswerNextModal(std::function<void(const Modal&)> answer);
// True when every queued answer has been used.
bool AllAnswersUsed();
// Forgets answers not used (end of a test).
void ForgetAnswers();
// Answers the waiting modal window, if any (the driver's poll calls it).
void RunPendingAnswer();

// A message box: records what it showed into seen (when given), then answers.
struct MessageBoxSeen {
    std::string caption;
    std::string text;
    unsigned type = ~0u;
};
void AnswerMessageBox(int answer, MessageBoxSeen* seen = nullptr);

// The input box: records its caption, prompt and proposal, types text (when not null) and
// presses the button (IDOK or IDCANCEL).
struct InputBoxSeen {
    std::string caption;
    std::string prompt;
    std::string proposal;
};
void AnswerInputBox(const char* typed1252, int button, InputBoxSeen* seen = nullptr);

// A left click in the middle of a control of a main window.
void ClickControl(TWindowsObject* control);
// True when a main window offers its window manager the icon at every size it may pick.
bool HasIcon(TWindowsObject* window);

// From the platform's testing library: menu items picked by their labels, the window manager's
// close request, whether a window or the help viewer is on screen, waiting for a state.
using platform::CloseFromWindowManager;
using platform::HelpViewerIsShown;
using platform::IsShown;
using platform::PickMenuItem;
using platform::WaitFor;

}  // namespace shelltest
