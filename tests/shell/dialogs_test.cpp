// The edit-files dialog with a stand-in editor, the world-clock dialog, and the editor setting
// in the settings file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <string>

#include "charset/charset.h"
#include "charset/literal.h"
#include "platform/testing.h"
#include "resources/ids.h"
#include "shell/editfiles.h"
#include "shell/settings.h"
#include "system/failure_report.h"
#include "system/profile.h"
#include "tests/shell/fixture.h"

namespace shelltest {
namespace {

class EditFilesTest : public ShellTest {
  protected:
    // The editor argument that the open edit-files dialog has chosen.
    static std::string SelectedFile(const Modal& modal) {
        const auto* dialog = dynamic_cast<const TEditFilesDialog*>(modal.Dialog());
        return dialog != nullptr ? dialog->SelectedFile : "(no edit-files dialog)";
    }
    // A stand-in editor that writes its arguments, one a line, to args.txt in the test folder.
    std::string WriteEditor(const std::string& name = "ed.sh") {
        const std::filesystem::path editor = folder_ / name;
        const std::filesystem::path args = folder_ / "args.txt";
        WriteFile(editor, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                              args.string() + ".tmp\" && mv \"" + args.string() + ".tmp\" \"" +
                              args.string() + "\"\n");
        ::chmod(editor.c_str(), 0755);
        return editor.string();
    }
    void WriteSetting(const std::string& value) {
        WriteFile(config_ / "almiko.ini", "[Editori]\r\nEditori=" + value + "\r\n");
    }
    // The editor's arguments once it has run.
    std::vector<std::string> EditorArguments() {
        const std::filesystem::path args = folder_ / "args.txt";
        if (!WaitFor([&] { return std::filesystem::exists(args); }))
            return {"(the editor did not run)"};
        std::vector<std::string> lines;
        std::istringstream content(ReadFile(args));
        for (std::string line; std::getline(content, line);) lines.push_back(line);
        std::filesystem::remove(args);
        return lines;
    }
    // Opens the dialog with the Muuta button; in it, checks that the birthdays are proposed,
    // clicks the radio button (0: none) and then the button (521 Muuta or 2 Peruuta).
    // thenAnswer queues the answers to what opens from the dialog.
    void EditFile(int radio, int button, const std::function<void()>& thenAnswer = {}) {
        AnswerNextModal([radio, button](const Modal& modal) {
            EXPECT_EQ(modal.Caption(), "Muuta tiedostoa");
            auto* birthdays = dynamic_cast<TRadioButton*>(GetDlgItem(modal.Dialog(), ID_BIRTHDAYS));
            ASSERT_NE(birthdays, nullptr);
            EXPECT_EQ(birthdays->GetCheck(), BF_CHECKED) << "every opening proposes birthdays";
            EXPECT_EQ(SelectedFile(modal), " ALMIKO.SYN");
            if (radio != 0) {
                modal.Click(radio);
                EXPECT_EQ(
                    dynamic_cast<TRadioButton*>(GetDlgItem(modal.Dialog(), radio))->GetCheck(),
                    BF_CHECKED);
                if (radio != ID_BIRTHDAYS) {
                    EXPECT_EQ(birthdays->GetCheck(), BF_UNCHECKED);
                }
            }
            modal.Click(button);
        });
        if (thenAnswer)
            thenAnswer();
        ClickControl(window_->EditFilesButton);
        EXPECT_TRUE(AllAnswersUsed());
    }
};

// The dialog as its template lays it out, in pixels at the dialog font's base units of 7 x 14:
// every control's place, size and text, in the template's order (which is the Tab order).
TEST_F(EditFilesTest, TheDialogIsLaidOutAsItsTemplate) {
    Start();
    struct Control {
        int id;
        const char* text;  // UTF-8
        RECT rect;
    };
    const Control expected[] = {
        {ID_BIRTHDAYS, "Syntymäpäivät", {35, 75, 147, 96}},
        {ID_NAMEDAYS, "Nimipäivät", {35, 35, 147, 56}},
        {ID_HISTORY, "Historia", {35, 54, 147, 75}},
        {ID_REMINDERS, "Muistettava", {35, 96, 147, 117}},
        {ID_WORDOFDAY, "Päivän sana", {35, 117, 147, 138}},
        {IDCANCEL, "Peruuta", {105, 149, 165, 177}},
        {ID_OPENEDITOR, "Muuta", {25, 149, 85, 177}},
    };
    AnswerNextModal([&](const Modal& modal) {
        EXPECT_EQ(modal.Caption(), "Muuta tiedostoa");
        for (const Control& control : expected) {
            SCOPED_TRACE(control.text);
            HWND item = GetDlgItem(modal.Dialog(), control.id);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(charset::Utf8From1252(modal.ControlText(control.id)), control.text);
            const RECT rect = platform::ClientRectOf(item);
            EXPECT_EQ(rect.left, control.rect.left);
            EXPECT_EQ(rect.top, control.rect.top);
            EXPECT_EQ(rect.right, control.rect.right);
            EXPECT_EQ(rect.bottom, control.rect.bottom);
        }
        modal.Click(IDCANCEL);
    });
    ClickControl(window_->EditFilesButton);
    EXPECT_TRUE(AllAnswersUsed());
}

// The radio buttons at every scale: each edge stands at its laid-out place times the scale, so
// that they follow one another from top to bottom in the order of the files in the views; Tab
// takes them in the template's order, from the birthdays that the dialog opens on, and Space
// chooses the one Tab reached.
TEST_F(EditFilesTest, TheRadioButtonsStandAtTheirScaledPlacesAndTabTakesThemInTemplateOrder) {
    struct Radio {
        int id;
        RECT rect;  // in the program's own pixels, as laid out
    };
    const Radio onScreen[] = {
        {ID_NAMEDAYS, {35, 35, 147, 56}},    {ID_HISTORY, {35, 54, 147, 75}},
        {ID_BIRTHDAYS, {35, 75, 147, 96}},   {ID_REMINDERS, {35, 96, 147, 117}},
        {ID_WORDOFDAY, {35, 117, 147, 138}},
    };
    struct Stop {
        int id;
        const char* file;  // SelectedFile once chosen
    };
    const Stop tabOrder[] = {{ID_NAMEDAYS, " ALMIKO.NIM"},
                             {ID_HISTORY, " ALMIKO.HIS"},
                             {ID_REMINDERS, " ALMIKO.MUI"},
                             {ID_WORDOFDAY, " ALMIKO.SAN"}};
    constexpr unsigned kTab = 0xFF09;
    constexpr unsigned kSpace = 0x20;
    for (const double scale : {1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        platform::UseScaleForTesting(scale);
        Start();
        AnswerNextModal([&](const Modal& modal) {
            auto at = [scale](int pixels) { return static_cast<int>(std::lround(pixels * scale)); };
            int above = 0;
            for (const Radio& radio : onScreen) {
                SCOPED_TRACE(radio.id);
                const RECT rect = platform::ScreenRectOf(GetDlgItem(modal.Dialog(), radio.id));
                EXPECT_EQ((std::array{rect.left, rect.top, rect.right, rect.bottom}),
                          (std::array{at(radio.rect.left), at(radio.rect.top), at(radio.rect.right),
                                      at(radio.rect.bottom)}));
                EXPECT_GT(rect.top, above) << "not below the one before";
                above = rect.top;
            }
            for (const Stop& stop : tabOrder) {
                platform::PressKeyForTesting(kTab);
                platform::PressKeyForTesting(kSpace);
                const auto* radio =
                    dynamic_cast<TRadioButton*>(GetDlgItem(modal.Dialog(), stop.id));
                ASSERT_NE(radio, nullptr);
                EXPECT_EQ(radio->GetCheck(), BF_CHECKED) << "Tab did not reach radio " << stop.id;
                EXPECT_EQ(SelectedFile(modal), stop.file);
            }
            modal.Click(IDCANCEL);
        });
        ClickControl(window_->EditFilesButton);
        EXPECT_TRUE(AllAnswersUsed());
        app_.reset();
    }
    platform::UseScaleForTesting(1.0);
}

// The editor gets the setting's own words and the chosen file's name as its last argument.
TEST_F(EditFilesTest, StartsTheEditorOnTheChosenFile) {
    const std::string editor = WriteEditor();
    WriteSetting(editor + " -n");
    Start();
    EXPECT_EQ(window_->EditorCommand, editor + " -n ");
    struct Case {
        int radio;
        const char* file;
    };
    const Case cases[] = {
        {ID_HISTORY, "ALMIKO.HIS"},   {0, "ALMIKO.SYN"},
        {ID_NAMEDAYS, "ALMIKO.NIM"},  {ID_REMINDERS, "ALMIKO.MUI"},
        {ID_WORDOFDAY, "ALMIKO.SAN"}, {ID_BIRTHDAYS, "ALMIKO.SYN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EditFile(c.radio, ID_OPENEDITOR);
        EXPECT_EQ(EditorArguments(), (std::vector<std::string>{"-n", c.file}));
        EXPECT_EQ(window_->EditorCommand, editor + " -n ") << "the setting is left as it was";
    }
    // The day text is not refreshed by the dialog.
    EXPECT_EQ(Text(502), kTodayText);
}

// With a day-file folder the editor gets the file's whole path as one word, whatever blanks
// and quotes the folder's name holds; the window reads the same folder.
TEST_F(EditFilesTest, EditorGetsThePathInTheDayFolder) {
    const std::string editor = WriteEditor();
    WriteSetting(editor);
    const std::filesystem::path days = folder_ / "omat \"p\xE4iv\xE4t\"  x";
    std::filesystem::create_directories(days);
    std::filesystem::rename(folder_ / "ALMIKO.NIM", days / "ALMIKO.NIM");
    dayFolder_ = days.string();
    Start();
    EXPECT_NE(Text(502).find("Aatu"), std::string::npos) << Text(502);
    EXPECT_EQ(Text(502).find("Viikkopalaveri"), std::string::npos)
        << "the working folder is not read";
    EditFile(ID_NAMEDAYS, ID_OPENEDITOR);
    EXPECT_EQ(EditorArguments(), (std::vector<std::string>{(days / "ALMIKO.NIM").string()}));
}

TEST_F(EditFilesTest, PeruutaStartsNothing) {
    WriteSetting(WriteEditor());
    Start();
    EditFile(ID_HISTORY, IDCANCEL);
    WaitFor([] { return false; }, 0.3);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "args.txt"));
}

// A setting of 79 characters is used whole, with the blank and the file's argument after it
// (longer than the 80 characters the command line once had); a longer one is cut to 79.
TEST_F(EditFilesTest, LongSettingIsUsedWhole) {
    const std::string editor = WriteEditor();
    const std::string words = editor + " --tail=";
    ASSERT_LT(words.size(), 70u) << "the test folder's path is too long for this test";
    const std::string setting79 = words + std::string(79 - words.size(), 'Z');
    struct Case {
        std::string setting;
        std::string tail;
    };
    const Case cases[] = {
        {setting79, setting79.substr(editor.size() + 1)},
        {setting79 + "Q", setting79.substr(editor.size() + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.size());
        WriteSetting(c.setting);
        Start();
        EXPECT_EQ(window_->EditorCommand, setting79 + " ");
        EditFile(ID_REMINDERS, ID_OPENEDITOR);
        EXPECT_EQ(EditorArguments(), (std::vector<std::string>{c.tail, "ALMIKO.MUI"}));
        app_.reset();
    }
}

TEST_F(EditFilesTest, EditorThatCannotStartIsReported) {
    const std::string editor = (folder_ / "missing" / "editor").string();
    WriteSetting(editor);
    Start();
    MessageBoxSeen seen;
    testing::internal::CaptureStderr();
    EditFile(0, ID_OPENEDITOR, [&seen] { AnswerMessageBox(IDOK, &seen); });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(seen.caption, "Virhe");
    EXPECT_EQ(seen.text, "Tapahtui jokin virhe!");
    EXPECT_EQ(seen.type, MB_OK) << "no icon";
    // Standard error names the command line and the system's reason, on one line.
    EXPECT_EQ(said, "almiko: editoria ei voitu käynnistää: " + editor +
                        "  ALMIKO.SYN: " + platform::SystemErrorText(ENOENT) + "\n");
    // The box and then the dialog have closed: the keyboard is the main window's again.
    EXPECT_TRUE(platform::HasKeyboardFocus(window_));
}

// Enter held down in the dialog: its first press is the default button Muuta, which starts the
// editor and closes the dialog; the key's repeats then reach the main window, whose focused
// button (Muuta, which opened the dialog) Enter does not press. A dialog opening again would
// find no answer queued and fail the test.
TEST_F(EditFilesTest, AHeldEnterStartsTheEditorOnce) {
    constexpr unsigned kReturn = 0xFF0D;
    WriteSetting(WriteEditor());
    Start();
    AnswerNextModal([](const Modal& modal) {
        EXPECT_EQ(modal.Caption(), "Muuta tiedostoa");
        platform::PressKeyForTesting(kReturn);
    });
    ClickControl(window_->EditFilesButton);
    EXPECT_EQ(EditorArguments(), std::vector<std::string>{"ALMIKO.SYN"});
    ASSERT_TRUE(platform::HasKeyboardFocus(window_));
    for (int repeat = 0; repeat < 5; ++repeat) platform::PressKeyForTesting(kReturn);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "args.txt")) << "the editor started again";
}

// An editor that fails in its first seconds is reported by the main window once the dialog has
// closed; one that ends well is not. The window does not wait for either.
TEST_F(EditFilesTest, EditorThatFailsAtOnceIsReported) {
    WriteSetting("/bin/sh -c \"exit 4\"");
    Start();
    testing::internal::CaptureStderr();
    EditFile(0, ID_OPENEDITOR);
    MessageBoxSeen seen;
    AnswerMessageBox(IDOK, &seen);
    EXPECT_TRUE(WaitFor([] { return AllAnswersUsed(); })) << "no message";
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "almiko: editori päättyi heti virheeseen: /bin/sh -c \"exit 4\"  ALMIKO.SYN: "
              "poistumiskoodi 4\n");
    EXPECT_EQ(seen.caption, "Virhe");
    EXPECT_EQ(seen.text, "Tapahtui jokin virhe!");
    EXPECT_EQ(seen.type, MB_OK);

    app_.reset();
    WriteSetting("/bin/sh -c \"exit 0\"");
    Start();
    EditFile(0, ID_OPENEDITOR);
    // Until the watch has collected it; a message box would fail the test.
    EXPECT_TRUE(WaitFor([] { return !platform::ReapStartedPrograms().running; }));
}

// At 12:00 on a Wednesday in Finland (10:00 UTC).
TEST_F(ShellTest, WorldClockShowsTheCitiesOnce) {
    clock_.Set(kWednesday, {12, 0, 0}, almanac::FixedClock::AsUtc(kWednesday, {10, 0, 0}));
    Start();
    std::string list, local, heading;
    AnswerNextModal([&](const Modal& modal) {
        EXPECT_EQ(modal.Caption(), "Kellomme maailmalla");
        list = modal.ControlText(ID_CLOCKLIST);
        local = modal.ControlText(ID_LOCALTIME);
        // Left open over a minute, the texts stay as they were.
        clock_.Set(kWednesday, {12, 1, 0}, almanac::FixedClock::AsUtc(kWednesday, {10, 1, 0}));
        WaitFor([] { return false; }, 0.05);
        EXPECT_EQ(modal.ControlText(ID_LOCALTIME), local);
        modal.Click(IDOK);
    });
    ASSERT_TRUE(PickMenuItem(window_, "&Etsi/&Kello maailmalla"));
    EXPECT_EQ(list,
              "\nHonolulu        \t: 00:00 ke"
              "\nLos Angeles     \t: 02:00 ke"
              "\nWashington      \t: 05:00 ke"
              "\nRio de Janeiro  \t: 08:00 ke"
              "\nLontoo          \t: 10:00 ke"
              "\nMoskova         \t: 13:00 ke"
              "\nJakarta         \t: 17:00 ke"
              "\nTokio           \t: 19:00 ke"
              "\nCanberra        \t: 21:00 ke"
              "\nWellington      \t: 23:00 ke");
    EXPECT_EQ(local, "Suomessa hetki sitten: 12:00 ke");

    // Reopened, it shows the time anew.
    AnswerNextModal([&](const Modal& modal) {
        local = modal.ControlText(ID_LOCALTIME);
        modal.Click(IDOK);
    });
    ASSERT_TRUE(PickMenuItem(window_, "&Etsi/&Kello maailmalla"));
    EXPECT_EQ(local, "Suomessa hetki sitten: 12:01 ke");
}

// The default is written when the setting is missing or empty; other content stays.
TEST_F(ShellTest, EditorSettingDefaultsToNotepad) {
    struct Case {
        const char* name;
        const char* before;  // nullptr: no file
        const char* kept;    // the start of the file afterwards
    };
    const Case cases[] = {
        {"no settings file", nullptr, "[Editori]\nEditori=notepad.exe\n"},
        {"an empty value", "[Editori]\nEditori=\n", "[Editori]\nEditori=notepad.exe\n"},
        {"no such key", "[Muu]\nAvain=1\n", "[Muu]\nAvain=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(config_ / "almiko.ini");
        if (c.before != nullptr)
            WriteFile(config_ / "almiko.ini", c.before);
        EXPECT_EQ(settings::ReadEditorCommand(), "notepad.exe ");
        const std::string after = ReadFile(config_ / "almiko.ini");
        EXPECT_EQ(after.rfind(c.kept, 0), 0u) << after;
        EXPECT_EQ(GetPrivateProfileString("Editori", "Editori", "", "almiko.ini"), "notepad.exe");
    }
}

TEST_F(ShellTest, StartWritesTheDefaultIntoAnEmptyConfigurationDirectory) {
    Start();
    EXPECT_EQ(window_->EditorCommand, "notepad.exe ");
    EXPECT_EQ(ReadFile(config_ / "almiko.ini"), "[Editori]\nEditori=notepad.exe\n");
}

// A settings file that cannot be written (its directory is no directory): the default serves
// all the same.
TEST_F(ShellTest, UnwritableSettingsStillGiveTheDefault) {
    const std::filesystem::path notADirectory = folder_ / "not-a-directory";
    WriteFile(notADirectory, "");
    ::setenv("XDG_CONFIG_HOME", notADirectory.c_str(), 1);
    EXPECT_EQ(settings::ReadEditorCommand(), "notepad.exe ");
    EXPECT_EQ(ReadFile(notADirectory), "");
}

}  // namespace
}  // namespace shelltest
