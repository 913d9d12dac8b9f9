/*
 * A radio button whose state is kept in check_ until Create makes the FLTK widget. From then on
 * GetCheck reads the widget, whose value clicks change, while SetCheck writes both.
 */
#include "platform/radio_button.h"

#include <memory>

#include "platform/internal/control_widgets.h"
#include "platform/widgets/button.h"
#include "platform/widgets/widget_host.h"

using platform::WidgetAs;

TRadioButton::TRadioButton(TWindowsObject* parent, int id, const char* text, int x, int y, int w,
                           int h)
    : TButton(parent, id, text, x, y, w, h, false) {
    // The button types are numbers within BS_TYPEMASK, not single flags, so the old type is
    // cleared first; OR-ing alone could yield a third type.
    Attr.Style = (Attr.Style & ~BS_TYPEMASK) | BS_AUTORADIOBUTTON;
}

TRadioButton::TRadioButton(TWindowsObject* parent, int resourceId) : TButton(parent, resourceId) {}

bool TRadioButton::Create() {
    auto* button = new platform::RadioButton(0, 0, Attr.W, Attr.H);
    button->type(FL_RADIO_BUTTON);
    // Windows reports every click, also on the button already checked.
    button->when(FL_WHEN_RELEASE_ALWAYS);
    button->value(check_ == BF_CHECKED ? 1 : 0);
    std::unique_ptr<platform::WidgetHost> host;
    // The host is handed to SetHost only after the widget has been placed.
    if (!platform::PlaceButtonWidget(*this, button, host))
        return false;
    SetHost(std::move(host));
    return TWindowsObject::Create();
}

void TRadioButton::SetCheck(int state) {
    // A state other than BF_CHECKED counts as unchecked.
    check_ = state == BF_CHECKED ? BF_CHECKED : BF_UNCHECKED;
    if (auto* button = WidgetAs<platform::RadioButton>(this))
        button->value(check_ == BF_CHECKED ? 1 : 0);
}

int TRadioButton::GetCheck() const {
    if (auto* button = WidgetAs<platform::RadioButton>(this))
        return button->value() != 0 ? BF_CHECKED : BF_UNCHECKED;
    return check_;
}
