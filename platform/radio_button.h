// A radio button control.
#pragma once

#include "platform/button.h"
#include "platform/wintypes.h"

// A radio button that checks itself when clicked (the others of its dialog uncheck).
class TRadioButton : public TButton {
  public:
    TRadioButton(TWindowsObject* parent, int id, const char* text, int x, int y, int w, int h);
    TRadioButton(TWindowsObject* parent, int resourceId);

    void Check() { SetCheck(BF_CHECKED); }
    // BF_CHECKED or BF_UNCHECKED.
    void SetCheck(int state);
    int GetCheck() const;
    bool Create() override;

  private:
    int check_ = BF_UNCHECKED;
};
