// The message box's window (messagebox.cpp).
#pragma once

#include <string>
#include <vector>

#include "platform/test_seams.h"
#include "platform/widgets/button.h"
#include "platform/widgets/frame_window.h"
#include "platform/wintypes.h"

namespace platform {

// A message box: the icon, the text and the buttons that its type asks for, sized around the
// text, centred on its owner and run modally. Its buttons, Escape and the window manager's close
// come through the framework's trampoline and answer the box; Escape and the close give the
// answer that changes nothing (No, else OK).
class MessageDialog : public FrameWindow {
  public:
    // Lays the box out for the texts (Windows-1252) and type (MB_...).
    MessageDialog(const char* text, const char* caption, unsigned type);
    ~MessageDialog() override;
    MessageDialog(const MessageDialog&) = delete;
    MessageDialog& operator=(const MessageDialog&) = delete;

    // Stands centred on the owner's window (not under the mouse), kept on its screen; centred on
    // the screen without a shown owner.
    void PlaceOver(HWND owner);
    // Shows the box with the focus on its first button and waits until it is answered; returns
    // the answer (IDOK, IDYES or IDNO).
    int Execute();
    // Answers with this and closes.
    void Answer(int answer);
    // The button that gives this answer, or nullptr.
    PushButton* ButtonFor(int answer) const;
    // What the box was asked to show.
    const TMessageBoxSeen& Seen() const { return seen_; }

    // The innermost box on screen, or nullptr.
    static MessageDialog* Innermost();

  private:
    struct Layout;
    // Measures the text and places the parts around it.
    static Layout LayOut(const char* text, unsigned type);
    MessageDialog(const Layout& layout, const char* text, const char* caption, unsigned type);
    // Delivered through the trampoline: a button's answer, or the close request.
    void Receive(const TMessage& msg);

    TMessageBoxSeen seen_;
    int cancelAnswer_;
    int answer_;
    std::vector<PushButton*> buttons_;  // in the order shown; the first is the default
};

}  // namespace platform
