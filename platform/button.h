// A push button control.
#pragma once

#include "platform/control.h"

// A push button; the default button answers Enter in a dialog.
class TButton : public TControl {
  public:
    TButton(TWindowsObject* parent, int id, const char* text, int x, int y, int w, int h,
            bool isDefault);
    TButton(TWindowsObject* parent, int resourceId);

    bool Create() override;
    bool IsDefault = false;
};
