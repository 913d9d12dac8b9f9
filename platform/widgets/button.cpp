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

}  // namespace

template <class Base>
int ButtonControl<Base>::handle(int event) {
    switch (event) {
        case FL_PUSH:
        case FL_DRAG:
        case FL_RELEASE:
            if (Fl::event_button() != FL_LEFT_MOUSE)
                return 0;
            break;
        case FL_KEYBOARD:
            // In a dialog, Enter presses the focused push button. A main window is no dialog:
            // there Enter presses nothing (Space does, below), so that a held Enter that closed
            // a dialog cannot open it again from the button that opened it.
            if ((Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) &&
                Fl::focus() == this && this->type() != FL_RADIO_BUTTON) {
                const FrameWindow* frame = FrameContaining(this);
                if (frame == nullptr || !frame->isDialog)
                    return 0;
                this->do_callback();
                return 1;
            }
            // Space presses a push button when it is let go, as on Windows and GTK: a held
            // Space, whose repeats come as presses alone, presses it once.
            if (Fl::event_key() == ' ' && Fl::focus() == this && this->type() != FL_RADIO_BUTTON &&
                (Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META)) == 0) {
                if (!spaceDown_) {
                    spaceDown_ = true;
                    this->value(1);
                }
                return 1;
            }
            break;
        case FL_KEYUP:
            if (Fl::event_key() == ' ' && spaceDown_) {
                spaceDown_ = false;
                this->value(0);
                this->do_callback();
                return 1;
            }
            break;
        case FL_UNFOCUS:
            if (spaceDown_) {
                spaceDown_ = false;
                this->value(0);
            }
            break;
        case FL_SHORTCUT: {
            const int key = Fl::event_key();
            if (isDefault && (key == FL_Enter || key == FL_KP_Enter)) {
                this->do_callback();
                return 1;
            }
            const bool alt = Fl::event_state(FL_ALT) != 0;
            if (!alt && MnemonicNeedsAlt(this))
                return 0;
            if (alt && this->shortcut() == 0) {
                // FLTK matches "&x" only against the bare letter: check the letter here.
                const unsigned mnemonic = Fl_Widget::label_shortcut(this->label());
                const unsigned typed = static_cast<unsigned>(fl_tolower(Fl::event_key()));
                if (mnemonic == 0 || static_cast<unsigned>(fl_tolower(mnemonic)) != typed)
                    return 0;
                if (this->type() == FL_RADIO_BUTTON)
                    this->setonly();
                if (Fl::visible_focus() && this->visible_focus())
                    this->take_focus();
                this->do_callback();
                return 1;
            }
            break;
        }
        default:
            break;
    }
    return Base::handle(event);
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
