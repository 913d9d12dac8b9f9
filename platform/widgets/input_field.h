// The single-line input field of windows and dialogs.
#pragma once

#include <FL/Fl_Input.H>

namespace platform {

// Takes only characters Windows-1252 has, turns letters into capitals when asked, and holds at
// most maximum_size() characters; what it refuses, it answers with a beep.
class InputField : public Fl_Input {
  public:
    InputField(int x, int y, int w, int h);
    int handle(int event) override;
    bool upperCase = false;
    bool readOnly = false;

  private:
    // Inserts text typed or pasted, filtered, in place of the selection.
    int InsertFiltered(const char* utf8, int length, int deleteBefore);
};

}  // namespace platform
