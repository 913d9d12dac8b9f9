// A dialog built from a template and run modally.
#pragma once

#include "platform/templates.h"
#include "platform/windows_object.h"
#include "platform/wintypes.h"

// A dialog built from a template by name and run modally with its own loop.
class TDialog : public TWindowsObject {
  public:
    TDialog(TWindowsObject* parent, TResourceId name);

    // Runs the dialog modally: builds it, SetupWindow, shows it, and returns its result
    // (IDOK, IDCANCEL, ...) once it is closed; -1 when the template cannot be found.
    virtual int Execute();
    // Closes the dialog with this result when CanClose agrees.
    virtual void CloseWindow(int result);
    void CloseWindow() override { CloseWindow(IDCANCEL); }
    // Closes with this result without asking.
    virtual void ShutDownWindow(int result);
    void ShutDownWindow() override { ShutDownWindow(IDCANCEL); }
    // The framework's set-up: the caption, when the dialog was given one.
    void SetupWindow() override;

    // The framework's handlers of buttons IDOK and IDCANCEL.
    virtual void Ok(TMessage& msg);
    virtual void Cancel(TMessage& msg);
    const TResponseTable& Responses() const override;

    bool Create() override;
    // The template the dialog was built from (after Create).
    const TDialogTemplate* Template() const { return template_; }

  private:
    TResourceId name_;
    const TDialogTemplate* template_ = nullptr;
    int result_ = IDCANCEL;
    bool running_ = false;
};
