// The input box.
#pragma once

#include <string>

#include "platform/dialog.h"

class TEdit;
class TStatic;

// The input box on template 32514: a prompt, an input field that starts with the buffer's text
// and turns typed letters into capitals, OK and Cancel. OK copies the text back into buffer.
class TInputDialog : public TDialog {
  public:
    TInputDialog(TWindowsObject* parent, const char* title, const char* prompt, char* buffer,
                 int bufferSize);

    void SetupWindow() override;
    // Copies the field's text back into the buffer, then closes with IDOK.
    void Ok(TMessage& msg) override;

    // The template number of the input box.
    static constexpr int TemplateId = 32514;
    static constexpr int PromptId = 4091;
    static constexpr int EditId = 4090;

  private:
    std::string prompt_;
    char* buffer_;
    int bufferSize_;
    TStatic* promptText_;
    TEdit* edit_;
};
