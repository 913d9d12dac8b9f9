/*
 * Carries a caller's text buffer into an edit field when the dialog is set up and back out on OK.
 * Only a pointer to the buffer is kept, so it must outlive the dialog; a null buffer or a size of
 * zero or less skips both copies.
 */
#include "platform/input_dialog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/edit.h"
#include "platform/static.h"

TInputDialog::TInputDialog(TWindowsObject* parent, const char* title, const char* prompt,
                           char* buffer, int bufferSize)
    : TDialog(parent, TemplateId),
      prompt_(prompt != nullptr ? prompt : ""),
      buffer_(buffer),
      bufferSize_(std::max(0, bufferSize)),
      promptText_(new TStatic(this, PromptId, 0)),
      edit_(new TEdit(this, EditId, bufferSize_)) {
    Title = title != nullptr ? title : "";
}

void TInputDialog::SetupWindow() {
    TDialog::SetupWindow();
    promptText_->SetText(prompt_.c_str());
    if (buffer_ != nullptr && bufferSize_ > 0) {
        // The scan stops one byte short of the size, so a buffer without a terminator is not read
        // past its end.
        const std::size_t length = strnlen(buffer_, static_cast<std::size_t>(bufferSize_ - 1));
        edit_->SetText(std::string(buffer_, length).c_str());
    }
}

void TInputDialog::Ok(TMessage& msg) {
    if (buffer_ != nullptr && bufferSize_ > 0)
        edit_->GetText(buffer_, bufferSize_);
    TDialog::Ok(msg);
}
