// The edit-files dialog: the user picks one of the five day files and the configured editor is
// started on it.
#pragma once

#include <string>

#include "platform/platform.h"

// The message when the editor cannot be started, or fails in its first seconds (caption "Virhe").
inline constexpr const char* kEditorFailed = "Tapahtui jokin virhe!";

class TEditFilesDialog : public TDialog {
  public:
    // editorCommand: the setting and its blank; dayFolder: where the day files are (empty for
    // the working folder).
    TEditFilesDialog(TWindowsObject* parent, TResourceId name, std::string editorCommand,
                     std::string dayFolder);

    void SetupWindow() override;
    const TResponseTable& Responses() const override;

    void IDOpenEditor(TMessage& msg);
    void IDNameDays(TMessage& msg);
    void IDHistory(TMessage& msg);
    void IDBirthdays(TMessage& msg);
    void IDReminders(TMessage& msg);
    void IDWordOfDay(TMessage& msg);

    TRadioButton* NameDays;
    TRadioButton* History;
    TRadioButton* Birthdays;
    TRadioButton* Reminders;
    TRadioButton* WordOfDay;
    // The editor argument of the chosen day file (it begins with a blank).
    std::string SelectedFile;

  private:
    // SelectedFile = the editor argument of the day file whose radio button this is.
    void SelectFileOf(int radioId);
    // The chosen file's argument on the editor's command line.
    std::string FileArgument() const;

    std::string editorCommand_;
    std::string dayFolder_;
};
