// The main window's commands: Show date and Search through the input box, the selection as the
// proposal, the refusals, Help and About, and the menu that offers them all.
#include <gtest/gtest.h>

#include "charset/literal.h"
#include "resources/ids.h"
#include "tests/shell/fixture.h"

namespace shelltest {
namespace {

const Screen kToday{"Tänään on :"_ansi, "Keskiviikko 07.12.1994", "12:00", kTodayText};

TEST_F(ShellTest, ShowDateShowsTheTypedDay) {
    Start();
    InputBoxSeen seen;
    AnswerInputBox("8,12", IDOK, &seen);
    Command(ID_SHOWDATE);
    EXPECT_EQ(seen.caption, "Näytä päivä"_ansi);
    EXPECT_EQ(seen.prompt, "Näytettävä päiväys:"_ansi);
    EXPECT_EQ(seen.proposal, "07.12.") << "today's date key at first";
    EXPECT_EQ(Shown(), (Screen{"Päiväys:"_ansi, "Päivä, jonka tapahtumat näytän: 08.12."_ansi,
                               "12:00", kChosenDayText}));
    EXPECT_EQ(window_->CurrentKey(), "08.12.");

    // The next time, the box proposes what the last Show date left.
    AnswerInputBox(nullptr, IDCANCEL, &seen);
    Command(ID_SHOWDATE);
    EXPECT_EQ(seen.proposal, "08.12.");
}

// Text marked in the day text is the proposal of both input boxes; the menu item and the button
// give the same box with the same proposal.
TEST_F(ShellTest, MarkedTextIsTheProposal) {
    Start();
    AnswerInputBox("JOULU", IDOK);
    Command(ID_SEARCH);
    ASSERT_EQ(Text(502), kSearchText);

    MarkText("24.12.");
    InputBoxSeen seen;
    AnswerInputBox(nullptr, IDCANCEL, &seen);
    ClickControl(window_->ShowDateButton);
    EXPECT_EQ(seen.proposal, "24.12.");
    AnswerInputBox(nullptr, IDOK, &seen);
    ASSERT_TRUE(PickMenuItem(window_, "&Etsi/Etsi &Päiväys"_ansi));
    EXPECT_EQ(seen.caption, "Näytä päivä"_ansi);
    EXPECT_EQ(seen.proposal, "24.12.");
    EXPECT_EQ(Text(517), "Päiväys:"_ansi);
    EXPECT_EQ(Text(500), "Päivä, jonka tapahtumat näytän: 24.12."_ansi);
    EXPECT_EQ(Text(502),
              "\r\nNIMIP\xC4IV\xC4\xC4NS\xC4 VIETT\xC4\xC4:\r\n24.12. Aatami, Eeva\r\n"
              "\r\nTAPAHTUNUT HISTORIASSA:\r\n24.12.1914 Joulurauha rintamalla\r\n\r\n");

    MarkText("Aatami");
    AnswerInputBox(nullptr, IDCANCEL, &seen);
    ASSERT_TRUE(PickMenuItem(window_, "&Etsi/Etsi &Sana"));
    EXPECT_EQ(seen.caption, "Etsintä"_ansi);
    EXPECT_EQ(seen.prompt, "Etsittävä sana:"_ansi);
    EXPECT_EQ(seen.proposal, "AATAMI") << "the box turns the proposal into capitals too";
}

// A proposal holds at most 24 characters. Lines end in CR LF, so the cut can fall between the
// two: the lone CR is left out and the proposal still fits.
TEST_F(ShellTest, ProposalIsCutTo24Characters) {
    WriteFile("ALMIKO.NIM", " 07.12.0000  Aatu ja Aapeli Aaltonen, Aamu-Maija\r\n");
    Start();
    const std::string text = Text(502);
    const std::size_t entry = text.find("07.12. Aatu");
    const std::size_t lineEnd = text.find("\r\n", entry);
    ASSERT_NE(lineEnd, std::string::npos);
    struct Case {
        const char* name;
        std::size_t start, end;
        std::string expected;  // as the box shows it, in capitals
    };
    const Case cases[] = {
        {"more than 24 marked", entry, lineEnd, "07.12. AATU JA AAPELI AA"},
        {"the cut falls between CR and LF", lineEnd - 23, lineEnd + 2, "LI AALTONEN, AAMU-MAIJA"},
        {"a line break inside the proposal", lineEnd - 5, lineEnd + 6, "MAIJA\r\n\r\nTA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mark(static_cast<int>(c.start), static_cast<int>(c.end));
        InputBoxSeen seen;
        AnswerInputBox(nullptr, IDCANCEL, &seen);
        Command(ID_SEARCH);
        EXPECT_EQ(seen.proposal, c.expected);
        EXPECT_LE(seen.proposal.size(), 24u);
    }
}

TEST_F(ShellTest, SearchShowsEveryLineWithTheWord) {
    Start();
    InputBoxSeen seen;
    AnswerInputBox("JOULU", IDOK, &seen);
    Command(ID_SEARCH);
    EXPECT_EQ(seen.caption, "Etsintä"_ansi);
    EXPECT_EQ(seen.proposal, "ETSITTY") << "nothing marked";
    EXPECT_EQ(Shown(), (Screen{kToday.label, kToday.line, "12:00", kSearchText}));
    EXPECT_EQ(window_->CurrentKey(), "JOULU");
}

// A word typed with ä finds it in a Windows-1252 line and in a UTF-8 line appended to the file.
TEST_F(ShellTest, SearchFindsTheWordInEitherEncoding) {
    Start();
    WriteFile("ALMIKO.SAN",
              " 07.12.0000  P\xE4iv\xE4 p\xE4iv\xE4lt\xE4\r\n"
              " 09.12.0000  Uusi p\xC3\xA4iv\xC3\xA4 \xE2\x82\xAC\n");
    AnswerInputBox("p\xE4iv\xE4", IDOK);
    Command(ID_SEARCH);
    EXPECT_EQ(window_->CurrentKey(), "P\xC4IV\xC4");
    EXPECT_EQ(Text(502),
              "Etsitty : P\xC4IV\xC4\r\n\r\nP\xC4IV\xC4N SANA:\r\n"
              "07.12. P\xE4iv\xE4 p\xE4iv\xE4lt\xE4\r\n"
              "09.12. Uusi p\xE4iv\xE4 \x80\r\n\r\n");
}

// The shortest input each box takes: a date of three characters, a word of three letters.
TEST_F(ShellTest, ShortestInputIsTaken) {
    Start();
    AnswerInputBox("1.5", IDOK);
    Command(ID_SHOWDATE);
    EXPECT_EQ(window_->CurrentKey(), "01.05.");
    EXPECT_EQ(Text(500), "Päivä, jonka tapahtumat näytän: 01.05."_ansi);

    AnswerInputBox("JOU", IDOK);
    Command(ID_SEARCH);
    EXPECT_EQ(window_->CurrentKey(), "JOU");
    EXPECT_EQ(Text(502).rfind("Etsitty : JOU\r\n", 0), 0u) << Text(502);
}

// Cancel in either box and a date of two characters change nothing, silently; a malformed date
// and a word of two letters are refused with a message, and the day text stays.
TEST_F(ShellTest, RefusedInputLeavesTheView) {
    struct Case {
        const char* name;
        int command;
        const char* typed;
        int button;
        bool message;
        const char* key;  // CurrentKey afterwards
    };
    const Case cases[] = {
        {"Show date cancelled", ID_SHOWDATE, "8.12", IDCANCEL, false, "07.12."},
        {"Search cancelled", ID_SEARCH, "JOULU", IDCANCEL, false, "07.12."},
        {"a date of two characters", ID_SHOWDATE, "12", IDOK, false, "07.12."},
        {"a malformed date", ID_SHOWDATE, "A1.2", IDOK, true, "07.12."},
        {"a date too long", ID_SHOWDATE, "24.12.1994", IDOK, true, "07.12."},
        {"a word of two letters", ID_SEARCH, "JO", IDOK, true, "JO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        AnswerInputBox(c.typed, c.button);
        MessageBoxSeen seen;
        if (c.message)
            AnswerMessageBox(IDOK, &seen);
        Command(c.command);
        EXPECT_EQ(Shown(), kToday);
        EXPECT_EQ(window_->CurrentKey(), c.key);
        if (c.message) {
            EXPECT_EQ(seen.caption, "Virhe?");
            EXPECT_EQ(seen.text, "Tarkista syöttösi!"_ansi);
            EXPECT_EQ(seen.type, MB_ICONINFORMATION | MB_OK);
        }
        app_.reset();
    }
}

TEST_F(ShellTest, AboutGivesTheProgramsCredits) {
    Start();
    MessageBoxSeen seen;
    AnswerMessageBox(IDOK, &seen);
    ASSERT_TRUE(PickMenuItem(window_, "&Apua/&Tietoja"));
    EXPECT_EQ(seen.caption, "ALMIKO");
    EXPECT_EQ(seen.text.rfind("Almiko – päivän almanakka ja muistuttaja\nVersio "_ansi, 0), 0u)
        << seen.text;
    EXPECT_EQ(seen.type, MB_ICONINFORMATION | MB_OK);
    // It names the day files' folder, in the window's character set.
    EXPECT_TRUE(seen.text.ends_with("\n\nPäivätiedostot kansiossa:\n."_ansi)) << seen.text;
    app_.reset();
    dayFolder_ = "/home/k\xC3\xA4ytt\xC3\xA4j\xC3\xA4/.local/share/almiko";
    Start();
    AnswerMessageBox(IDOK, &seen);
    ASSERT_TRUE(PickMenuItem(window_, "&Apua/&Tietoja"));
    EXPECT_TRUE(seen.text.ends_with(" kansiossa:\n/home/käyttäjä/.local/share/almiko"_ansi))
        << seen.text;
}

// Every item of the menu and every button reaches its command.
TEST_F(ShellTest, MenuAndButtonsReachTheirCommands) {
    SetHelpDirectory(ALMIKO_RESOURCES_DIR);
    Start();
    struct Case {
        const char* menuPath;  // nullptr: the button
        TButton* TAlmanacWindow::*button;
        const char* caption;  // of the modal window that opens; nullptr: the help viewer
    };
    const Case cases[] = {
        {"&Tiedostot/&Muuta tiedostoja", nullptr, "Muuta tiedostoa"},
        {nullptr, &TAlmanacWindow::EditFilesButton, "Muuta tiedostoa"},
        {"&Tiedostot/&Lopetus", nullptr, "ALMIKO"},
        {nullptr, &TAlmanacWindow::QuitButton, "ALMIKO"},
        {"&Etsi/Etsi &Päiväys"_ansi, nullptr, "Näytä päivä"_ansi},
        {nullptr, &TAlmanacWindow::ShowDateButton, "Näytä päivä"_ansi},
        {"&Etsi/Etsi &Sana", nullptr, "Etsintä"_ansi},
        {nullptr, &TAlmanacWindow::SearchButton, "Etsintä"_ansi},
        {"&Etsi/&Kello maailmalla", nullptr, "Kellomme maailmalla"},
        {"&Apua/&Tietoja", nullptr, "ALMIKO"},
        {"&Apua/&Apua", nullptr, nullptr},
        {nullptr, &TAlmanacWindow::HelpButton, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menuPath != nullptr ? c.menuPath : "button");
        std::string caption;
        if (c.caption != nullptr)
            AnswerNextModal([&caption](const Modal& modal) {
                caption = modal.Caption();
                if (modal.IsMessageBox())  // No to the closing question, OK to About
                    modal.Answer((modal.Type() & 0x0F) == MB_YESNO ? IDNO : IDOK);
                else
                    modal.Dialog()->CloseWindow(IDCANCEL);
            });
        if (c.menuPath != nullptr)
            ASSERT_TRUE(PickMenuItem(window_, c.menuPath));
        else
            ClickControl(window_->*c.button);
        if (c.caption != nullptr) {
            EXPECT_EQ(caption, c.caption);
        } else {
            EXPECT_TRUE(HelpViewerIsShown());
            WinHelp(window_, "ALMIKO.HLP", HELP_QUIT, 0);
        }
        EXPECT_NE(window_->HWindow, nullptr);
    }
}

// The day folder's own help document is found by the folder's bytes, also when its name is no
// UTF-8 or has letters the program's character set lacks.
TEST_F(ShellTest, HelpOpensTheDayFoldersOwnDocumentWhateverItsName) {
    SetHelpDirectory(ALMIKO_RESOURCES_DIR);
    for (const char* name : {"p\xE4iv\xE4t", "p\xC3\xA4iv\xC3\xA4t \xE6\x97\xA5"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path folder = std::filesystem::current_path() / name;
        std::filesystem::create_directory(folder);
        WriteFile(folder / "ALMIKO.HLP", "<html><body>Kansion oma ohje</body></html>");
        dayFolder_ = folder.string();
        Start();
        ClickControl(window_->HelpButton);
        EXPECT_NE(platform::HelpViewerDocument().find("Kansion oma ohje"), std::string::npos)
            << platform::HelpViewerDocument();
        WinHelp(window_, "ALMIKO.HLP", HELP_QUIT, 0);
        app_.reset();
    }
}

// The help document that comes with the program reads without scrolling sideways.
TEST_F(ShellTest, TheInstalledHelpFitsTheViewersWidth) {
    SetHelpDirectory(ALMIKO_RESOURCES_DIR);
    Start();
    ClickControl(window_->HelpButton);
    ASSERT_TRUE(HelpViewerIsShown());
    EXPECT_EQ(platform::HelpViewerOverhang(), 0) << "pixels past the right edge";
    WinHelp(window_, "ALMIKO.HLP", HELP_QUIT, 0);
}

}  // namespace
}  // namespace shelltest
