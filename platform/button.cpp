#include "platform/button.h"

#include <memory>

#include "platform/internal/control_widgets.h"
#include "platform/widgets/button.h"
#include "platform/widgets/widget_host.h"

TButton::TButton(TWindowsObject* parent, int id, const char* text, int x, int y, int w, int h,
                 bool isDefault)
    : TControl(parent, id, text, x, y, w, h), IsDefault(isDefault) {
    Attr.Style |= WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

TButton::TButton(TWindowsObject* parent, int resourceId) : TControl(parent, resourceId) {}

bool TButton::Create() {
    IsDefault = IsDefault || (Attr.Style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    auto* button = new platform::PushButton(0, 0, Attr.W, Attr.H);
    button->isDefault = IsDefault;
    std::unique_ptr<platform::WidgetHost> host;
    if (!platform::PlaceButtonWidget(*this, button, host))
        return false;
    SetHost(std::move(host));
    return TWindowsObject::Create();
}
