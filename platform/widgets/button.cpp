#include "platform/widgets/button.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>

#include "platform/widgets/frame_window.h"
#include "platform/widgets/input_field.h"

namespace platform {

namespace {

// In a dialog whose focus is not in an input field, a bare mnemonic letter presses its
// button, as Windows dialogs do; everywhere else the letter needs Alt.
bool MnemonicNeedsAlt(const Fl_Widget* button) {
    const auto* frame = dynamic_cast<const FrameWindow*>(button->window());
    if (frame == nullptr || !frame->isDialog)
        return true;
    return dynamic_cast<const InputField*>(Fl::focus()) != nullptr;
}

bool IsEnter(int key) {
    return key == FL_Enter || key == FL_KP_Enter;
}

}  // namespace

template <class Base>
int ButtonControl<Base>::handle(int event) {
    Outcome outcome = Outcome::ToToolkit;
    switch (event) {
        case FL_PUSH:
        case FL_DRAG:
        case FL_RELEASE:
            outcome = Mouse();
            break;
        case FL_KEYBOARD:
            outcome = KeyPressed();
            break;
        case FL_KEYUP:
            outcome = KeyReleased();
            break;
        case FL_UNFOCUS:
            FocusLost();
            break;
        case FL_SHORTCUT:
            outcome = Shortcut();
            break;
        default:
            break;
    }
    if (outcome == Outcome::ToToolkit)
        return Base::handle(event);
    return outcome == Outcome::Taken ? 1 : 0;
}

template <class Base>
typename ButtonControl<Base>::Outcome ButtonControl<Base>::Mouse() const {
    return Fl::event_button() == FL_LEFT_MOUSE ? Outcome::ToToolkit : Outcome::Refused;
}

template <class Base>
typename ButtonControl<Base>::Outcome ButtonControl<Base>::KeyPressed() {
    if (Fl::focus() != this || !IsPushButton())
        return Outcome::ToToolkit;
    // In a dialog, Enter presses the focused push button. A main window is no dialog: there
    // Enter presses nothing (Space does, below), so that a held Enter that closed a dialog
    // cannot open it again from the button that opened it.
    if (IsEnter(Fl::event_key())) {
        const FrameWindow* frame = FrameContaining(this);
        if (frame == nullptr || !frame->isDialog)
            return Outcome::Refused;
        this->do_callback();
        return Outcome::Taken;
    }
    // Space presses a push button when it is let go, as on Windows and GTK: a held Space, whose
    // repeats come as presses alone, presses it once.
    if (Fl::event_key() == ' ' &&
        (Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META)) == 0) {
        if (!heldDown_)
            SetHeldDown(true);
        return Outcome::Taken;
    }
    return Outcome::ToToolkit;
}

template <class Base>
typename ButtonControl<Base>::Outcome ButtonControl<Base>::KeyReleased() {
    if (Fl::event_key() != ' ' || !heldDown_)
        return Outcome::ToToolkit;
    SetHeldDown(false);
    this->do_callback();
    return Outcome::Taken;
}

template <class Base>
void ButtonControl<Base>::FocusLost() {
    if (heldDown_)
        SetHeldDown(false);
}

template <class Base>
typename ButtonControl<Base>::Outcome ButtonControl<Base>::Shortcut() {
    if (isDefault && IsEnter(Fl::event_key())) {
        this->do_callback();
        return Outcome::Taken;
    }
    const bool alt = Fl::event_state(FL_ALT) != 0;
    if (!alt && MnemonicNeedsAlt(this))
        return Outcome::Refused;
    if (!alt || this->shortcut() != 0)
        return Outcome::ToToolkit;
    // FLTK matches "&x" only against the bare letter: check the letter here.
    const unsigned mnemonic = Fl_Widget::label_shortcut(this->label());
    const unsigned typed = static_cast<unsigned>(fl_tolower(Fl::event_key()));
    if (mnemonic == 0 || static_cast<unsigned>(fl_tolower(mnemonic)) != typed)
        return Outcome::Refused;
    if (this->type() == FL_RADIO_BUTTON)
        this->setonly();
    if (Fl::visible_focus() && this->visible_focus())
        this->take_focus();
    this->do_callback();
    return Outcome::Taken;
}

template <class Base>
void ButtonControl<Base>::SetHeldDown(bool held) {
    heldDown_ = held;
    this->value(held ? 1 : 0);
}

template <class Base>
bool ButtonControl<Base>::IsPushButton() const {
    return this->type() != FL_RADIO_BUTTON;
}

template <class Base>
void ButtonControl<Base>::draw() {
    Base::draw();
    if (isDefault && this->type() != FL_RADIO_BUTTON) {
        fl_color(FL_FOREGROUND_COLOR);
        fl_rect(this->x(), this->y(), this->w(), this->h());
    }
}

template class ButtonControl<Fl_Button>;
template class ButtonControl<Fl_Round_Button>;

}  // namespace platform
