/*
 * Answers modal windows from inside their own loops, where the test that opened them is blocked.
 * Tests queue callbacks before triggering a command; a repeating poll finds the innermost
 * unanswered box or dialog, wraps it in a Modal and runs the front callback on it. All of this
 * shares one process-wide queue, whose counters and dialog stack keep a window from being answered
 * twice. A window with no callback, or a callback with no window, becomes a test failure rather
 * than a hang.
 */
#include "tests/shell/driver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <vector>

namespace shelltest {

namespace {

using Steady = std::chrono::steady_clock;

constexpr double kPollSeconds = 0.005;
constexpr double kAnswerPatienceSeconds = 5.0;

struct AnswerQueue {
    std::deque<std::function<void(const Modal&)>> answers;
    // Used as a stack: nested polls finish in reverse order, so each removes its own entry.
    std::vector<TWindowsObject*> dialogsAnswered;  // dialogs whose answer is running
    // Message boxes opened so far, and how many of them have been answered: an answered box
    // stays listed until its loop notices.
    unsigned long boxesOpened = 0;
    unsigned long boxesAnswered = 0;
    Steady::time_point waitingSince = Steady::now();
    bool polling = false;
};

AnswerQueue& Queue() {
    static AnswerQueue queue;
    return queue;
}

void WatchModalWindowsNow() {
    // The flag is never cleared, so later calls add no second poll.
    if (!Queue().polling) {
        Queue().polling = true;
        platform::ObserveMessageBoxesForTesting(
            [](const char*, const char*, unsigned) { ++Queue().boxesOpened; });
        platform::RunEveryForTesting(kPollSeconds, RunPendingAnswer);
    }
}

bool BeingAnswered(TWindowsObject* dialog) {
    for (TWindowsObject* d : Queue().dialogsAnswered)
        if (d == dialog)
            return true;
    return false;
}

}  // namespace

// A message box, when one is open, is the innermost modal window: nothing opens over it. A
// dialog that has been closed counts as running until its loop notices.
void RunPendingAnswer() {
    AnswerQueue& queue = Queue();
    Modal modal;
    bool waiting = false;
    if (queue.boxesAnswered < queue.boxesOpened && platform::ActiveMessageBox(modal.box_)) {
        waiting = true;
    } else if (TWindowsObject* dialog = platform::ActiveModalDialog();
               dialog != nullptr && dialog->HWindow != nullptr && !BeingAnswered(dialog)) {
        modal.dialog_ = dynamic_cast<TDialog*>(dialog);
        waiting = modal.dialog_ != nullptr;
    }
    if (!waiting) {
        const double waited =
            std::chrono::duration<double>(Steady::now() - queue.waitingSince).count();
        // While a dialog's answer is still running, the next one may rightly have to wait, so
        // patience is not checked then. Only the front answer is dropped, and the next gets a
        // fresh five seconds.
        if (!queue.answers.empty() && queue.dialogsAnswered.empty() &&
            waited > kAnswerPatienceSeconds) {
            ADD_FAILURE() << "no modal window opened for a queued answer";
            queue.answers.pop_front();
            queue.waitingSince = Steady::now();
        }
        return;
    }
    const bool box = modal.IsMessageBox();
    // Marked before the answer runs. After the first box both counts are 1, so a poll that still
    // finds it listed passes over it.
    if (box)
        queue.boxesAnswered = queue.boxesOpened;
    else
        queue.dialogsAnswered.push_back(modal.dialog_);
    // The mask drops the icon bits: a Yes/No box with a question icon, 0x24, gives 4 and is closed
    // with No, as it has no OK button.
    if (queue.answers.empty()) {
        ADD_FAILURE() << "unexpected modal window \"" << modal.Caption() << "\" " << modal.Text();
        if (modal.IsMessageBox())
            modal.Answer((modal.Type() & 0x0F) == MB_YESNO ? IDNO : IDOK);
        else
            modal.Dialog()->ShutDownWindow(IDCANCEL);
    } else {
        // Taken off the queue before it runs, because a click in it may open another modal window
        // whose loop polls again and must find the next answer in front.
        auto answer = std::move(queue.answers.front());
        queue.answers.pop_front();
        answer(modal);
    }
    if (!box)
        queue.dialogsAnswered.pop_back();
    // Time spent inside the answer does not count against the next one.
    queue.waitingSince = Steady::now();
}

void WatchModalWindows() {
    WatchModalWindowsNow();
}

std::string Modal::Caption() const {
    return dialog_ != nullptr ? dialog_->Title : box_.caption;
}

std::string Modal::ControlText(int id) const {
    char text[4096];
    GetWindowText(GetDlgItem(dialog_, id), text, sizeof text);
    return text;
}

void Modal::TypeInto(int id, const char* text1252) const {
    auto* edit = dynamic_cast<TEdit*>(GetDlgItem(dialog_, id));
    ASSERT_NE(edit, nullptr) << "no edit field " << id;
    edit->SetText(text1252);
}

void Modal::Click(int id) const {
    EXPECT_TRUE(platform::PressButton(dialog_, id)) << "no control " << id << " to click";
}

void Modal::Answer(int answer) const {
    EXPECT_TRUE(platform::AnswerMessageBox(answer)) << "no button for " << answer;
}

void AnswerNextModal(std::function<void(const Modal&)> answer) {
    WatchModalWindows();
    // With answers already waiting the clock runs on, so queuing more does not extend the front
    // one's patience.
    if (Queue().answers.empty())
        Queue().waitingSince = Steady::now();
    Queue().answers.push_back(std::move(answer));
}

bool AllAnswersUsed() {
    return Queue().answers.empty();
}

// The poll and the box counts carry on into the next test.
void ForgetAnswers() {
    Queue().answers.clear();
}

void AnswerMessageBox(int answer, MessageBoxSeen* seen) {
    // The pointer is written only when the box opens, so seen must live until then.
    AnswerNextModal([answer, seen](const Modal& modal) {
        EXPECT_TRUE(modal.IsMessageBox()) << "a dialog opened: " << modal.Caption();
        if (seen != nullptr)
            *seen = {modal.Caption(), modal.Text(), modal.Type()};
        modal.Answer(answer);
    });
}

void AnswerInputBox(const char* typed1252, int button, InputBoxSeen* seen) {
    // Copied because the answer runs after this call returns. The separate flag keeps null, which
    // leaves the proposal, apart from an empty string, which clears it.
    std::string typed = typed1252 != nullptr ? typed1252 : "";
    const bool type = typed1252 != nullptr;
    AnswerNextModal([typed, type, button, seen](const Modal& modal) {
        ASSERT_NE(modal.Dialog(), nullptr) << "a message box opened: " << modal.Text();
        if (seen != nullptr)
            *seen = {modal.Caption(), modal.ControlText(TInputDialog::PromptId),
                     modal.ControlText(TInputDialog::EditId)};
        if (type)
            modal.TypeInto(TInputDialog::EditId, typed.c_str());
        modal.Click(button);
    });
}

void ClickControl(TWindowsObject* control) {
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(platform::PressButton(control->Parent, control->GetId()));
}

bool HasIcon(TWindowsObject* window) {
    // Every size a window manager may pick from at scales 1 to 3.
    return platform::IconSizesOf(window) == std::vector<int>{16, 24, 32, 48, 64, 128};
}

}  // namespace shelltest
