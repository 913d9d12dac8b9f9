#include "shell/editfiles.h"

#include <string>
#include <utility>

#include "almanac/dayfiles.h"
#include "almanac/dayfolder.h"
#include "resources/ids.h"
#include "system/failure_report.h"
#include "system/winexec.h"

namespace {

// The day file of each radio button.
struct RadioFile {
    int radioId;
    almanac::DayFileKind file;
};
constexpr RadioFile kRadioFiles[] = {
    {ID_NAMEDAYS, almanac::DayFileKind::NameDays},
    {ID_HISTORY, almanac::DayFileKind::History},
    {ID_BIRTHDAYS, almanac::DayFileKind::Birthdays},
    {ID_REMINDERS, almanac::DayFileKind::Reminders},
    {ID_WORDOFDAY, almanac::DayFileKind::WordOfDay},
};

// WinExec answers a value below this when the program could not be started.
constexpr unsigned kFirstSuccess = 32;

}  // namespace

TEditFilesDialog::TEditFilesDialog(TWindowsObject* parent, TResourceId name,
                                   std::string editorCommand, std::string dayFolder)
    : TDialog(parent, name),
      editorCommand_(std::move(editorCommand)),
      dayFolder_(std::move(dayFolder)) {
    NameDays = new TRadioButton(this, ID_NAMEDAYS);
    History = new TRadioButton(this, ID_HISTORY);
    Birthdays = new TRadioButton(this, ID_BIRTHDAYS);
    Reminders = new TRadioButton(this, ID_REMINDERS);
    WordOfDay = new TRadioButton(this, ID_WORDOFDAY);
}

const TResponseTable& TEditFilesDialog::Responses() const {
    static const TResponseTableOf<TEditFilesDialog> table(
        TDialog::Responses(), {
                                  {ID_FIRST + ID_OPENEDITOR, &TEditFilesDialog::IDOpenEditor},
                                  {ID_FIRST + ID_NAMEDAYS, &TEditFilesDialog::IDNameDays},
                                  {ID_FIRST + ID_HISTORY, &TEditFilesDialog::IDHistory},
                                  {ID_FIRST + ID_BIRTHDAYS, &TEditFilesDialog::IDBirthdays},
                                  {ID_FIRST + ID_REMINDERS, &TEditFilesDialog::IDReminders},
                                  {ID_FIRST + ID_WORDOFDAY, &TEditFilesDialog::IDWordOfDay},
                              });
    return table;
}

// Every opening proposes the birthdays, whatever was chosen the last time.
void TEditFilesDialog::SetupWindow() {
    TDialog::SetupWindow();
    SelectFileOf(ID_BIRTHDAYS);
    Birthdays->Check();
}

// The command line is the setting, its blank and the file's argument, which begins with a blank
// of its own. It is assembled apart from EditorCommand, so nothing is ever cut.
void TEditFilesDialog::IDOpenEditor(TMessage&) {
    const std::string commandLine = editorCommand_ + FileArgument();
    if (WinExec(commandLine.c_str(), SW_SHOW) < kFirstSuccess) {
        platform::ReportFailure("editoria ei voitu käynnistää", commandLine,
                                platform::LastStartError());
        MessageBox(HWindow, kEditorFailed, "Virhe", MB_OK);
    }
    CloseWindow(IDOK);
}

void TEditFilesDialog::IDNameDays(TMessage&) {
    SelectFileOf(ID_NAMEDAYS);
}

void TEditFilesDialog::IDHistory(TMessage&) {
    SelectFileOf(ID_HISTORY);
}

void TEditFilesDialog::IDBirthdays(TMessage&) {
    SelectFileOf(ID_BIRTHDAYS);
}

void TEditFilesDialog::IDReminders(TMessage&) {
    SelectFileOf(ID_REMINDERS);
}

void TEditFilesDialog::IDWordOfDay(TMessage&) {
    SelectFileOf(ID_WORDOFDAY);
}

void TEditFilesDialog::SelectFileOf(int radioId) {
    for (const RadioFile& row : kRadioFiles)
        if (row.radioId == radioId)
            SelectedFile = almanac::EditorArgument(almanac::DayFileOf(row.file));
}

// As it stands for the working folder, else the file's path in the day-file folder, quoted as
// one word whatever blanks or quotes the folder's name holds.
std::string TEditFilesDialog::FileArgument() const {
    if (dayFolder_.empty())
        return SelectedFile;
    for (const almanac::DayFile& file : almanac::DayFileTable) {
        if (almanac::EditorArgument(file) != SelectedFile)
            continue;
        std::string argument = " \"";
        for (const char c : almanac::DayFilePath(dayFolder_, file)) {
            argument += c;
            if (c == '"')
                argument += '"';
        }
        return argument + '"';
    }
    return SelectedFile;
}
