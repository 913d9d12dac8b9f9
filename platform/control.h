// The base of the controls.
#pragma once

#include "platform/window.h"

// The base of the controls; created with the parent window, or bound by id to a control of a
// dialog template ("from resource").
class TControl : public TWindow {
  public:
    // A control of its own at x, y (client pixels below the menu bar), w by h.
    TControl(TWindowsObject* parent, int id, const char* title, int x, int y, int w, int h);
    // A control that the dialog template makes; this object takes it over by id.
    TControl(TWindowsObject* parent, int resourceId);

    int GetId() const override { return Attr.Id; }
    // True when the dialog template makes the control.
    bool IsFromResource() const { return fromResource_; }

  private:
    bool fromResource_ = false;
};
