// Push buttons and radio buttons as the program's users know them from Windows.
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Round_Button.H>

namespace platform {

// A button control of a window or dialog. FLTK buttons react to every mouse button and fire
// their "&x" mnemonic on the bare letter; these answer only the left button and need Alt
// (except in a dialog whose focus is not in an input field). In a dialog Enter presses the
// focused push button, else the default button, which wears a dark outline; in a main window
// only Space presses the focused button. Space presses it when it is let go.
template <class Base>
class ButtonControl : public Base {
  public:
    ButtonControl(int x, int y, int w, int h) : Base(x, y, w, h) {}
    int handle(int event) override;
    void draw() override;
    bool isDefault = false;

  private:
    // What a step made of an event: taken, refused (FLTK's own handling must not see it
    // either), or left to FLTK.
    enum class Outcome { Taken, Refused, ToToolkit };
    // A mouse button pressed, dragged or let go over the button: only the left one counts.
    Outcome Mouse() const;
    // A key pressed while the button has the focus: Enter clicks a push button in a dialog,
    // Space holds a push button down.
    Outcome KeyPressed();
    // A key let go: the Space that holds the button down clicks it.
    Outcome KeyReleased();
    // The focus leaves: a button held down by Space comes up without a click.
    void FocusLost();
    // A key that no focused widget took: Enter for the default button, the mnemonic.
    Outcome Shortcut();
    // Shows the button held down or up, as Space holds it.
    void SetHeldDown(bool held);
    bool IsPushButton() const;

    bool heldDown_ = false;
};

using PushButton = ButtonControl<Fl_Button>;
using RadioButton = ButtonControl<Fl_Round_Button>;

extern template class ButtonControl<Fl_Button>;
extern template class ButtonControl<Fl_Round_Button>;

}  // namespace platform
