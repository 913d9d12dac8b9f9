/*
 * Checks the state behind the window's day view: which key is on show, which date is proposed
 * next, and when the view has to be made anew. Start, Today, Date and Search each return a request
 * that tells the front end what to display or why the input was refused; the caller then passes
 * its flags to Compose for the text. RollOverDue compares the clock with the day today's view was
 * taken, and Recompose repeats the view on show after a file change. The tests move a settable
 * clock between these calls.
 */
#include "almanac/dayview.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "charset/literal.h"
#include "tests/scratch_folder.h"

namespace {

using almanac::CalendarDate;
using almanac::DayView;
using almanac::FixedClock;
using almanac::Refusal;
using almanac::TimeOfDay;
using almanac::ViewRequest;

// Two days in a row, with the weekday as the last number, so that moving the clock from one to the
// other crosses a single midnight.
constexpr CalendarDate kWednesday{1994, 12, 7, 3};
constexpr CalendarDate kThursday{1994, 12, 8, 4};

const char* RefusalName(Refusal refusal) {
    // There is no default branch, so a compiler that checks enum switches can point out a new
    // refusal that has no name here.
    switch (refusal) {
        case Refusal::None:
            return "None";
        case Refusal::ShortDate:
            return "ShortDate";
        case Refusal::BadDate:
            return "BadDate";
        case Refusal::ShortWord:
            return "ShortWord";
    }
    // Reached only by a value outside the four enumerators; the text then fails the comparison
    // visibly.
    return "?";
}

// A request as one line, to compare and to print: the refusal, the date line's three texts (or
// "-" for none), the flags.
std::string Described(const ViewRequest& request) {
    std::string text = RefusalName(request.refusal);
    // The date line is optional: a refusal, a search and a repeated view carry none and print as
    // "-". The flags follow in a fixed order, so the expected strings must list search, periodic
    // and again in that order.
    if (request.dateLine)
        text += " [" + request.dateLine->label + "|" + request.dateLine->text + "|" +
                request.dateLine->line + "]";
    else
        text += " -";
    if (request.search)
        text += " search";
    if (request.periodic)
        text += " periodic";
    if (request.again)
        text += " again";
    return text;
}

class DayViewTest : public ScratchFolderTest {
  protected:
    void SetUp() override {
        // The override replaces the base's SetUp, which runs only because it is called here; it
        // comes before the first write so that the folder is set up by then.
        ScratchFolderTest::SetUp();
        // Every day gets its own entries: Aatu and the weekly VVV3 for Wednesday the 7th, Kyllikki
        // and the monthly "KK 8" for Thursday the 8th. A text composed for the wrong day therefore
        // differs under both headings.
        Write("ALMIKO.NIM",
              " 07.12.0000  Aatu\r\n"
              " 08.12.0000  Kyllikki\r\n");
        Write("ALMIKO.HIS", " 24.12.1914  Joulurauha rintamalla\r\n");
        Write("ALMIKO.MUI",
              " 00.00.VVV3  Viikkopalaveri\r\n"
              " 00.00.KK 8  Lehti\r\n");
    }

    // A view sees changes made with Set after it was built, so it refers to this clock and does
    // not copy it. The clock must outlive the views.
    FixedClock clock_{kWednesday, {12, 0, 0}};
};

// Each request of a view, made after today's view was taken at the start: what it asks the front
// end to show, the key it leaves, and the date proposal it leaves.
TEST_F(DayViewTest, RequestsGiveTheDateLineTheKeyOrTheRefusal) {
    const std::string today =
        "None [Tänään on :|Keskiviikko 07.12.1994|"_ansi
        "Tänään on : Keskiviikko 07.12.1994] periodic"_ansi;
    // For a chosen day the text and the whole line are the same, while today's line is the label
    // and the text joined by a space. The first piece is made a std::string because two literals
    // cannot be added with +.
    const std::string chosen = std::string("None [Päiväys:|"_ansi) +
                               "Päivä, jonka tapahtumat näytän: 08.12.|"_ansi +
                               "Päivä, jonka tapahtumat näytän: 08.12.]"_ansi;
    struct Case {
        const char* name;
        // Kept as a function so that each row runs on a view of its own, made in the loop.
        std::function<ViewRequest(DayView&)> request;
        std::string expected;
        const char* key;
        const char* dateInput;
    };
    // A date may use a comma or a point and is brought to the form dd.mm., so "8,12" gives 08.12.
    // and "1.5" gives 01.05. A refused date leaves the key alone but still changes the proposal:
    // "12" and "A1.2" are kept as typed, while the one that is too long leaves it empty.
    const Case cases[] = {
        {"start", [](DayView& v) { return v.Start(); }, today, "07.12.", "07.12."},
        {"today", [](DayView& v) { return v.Today(); }, today, "07.12.", "07.12."},
        {"a typed date", [](DayView& v) { return v.Date("8,12"); }, chosen, "08.12.", "08.12."},
        {"the shortest date", [](DayView& v) { return v.Date("1.5"); },
         std::string("None [Päiväys:|Päivä, jonka tapahtumat näytän: 01.05.|"_ansi) +
             "Päivä, jonka tapahtumat näytän: 01.05.]"_ansi,
         "01.05.", "01.05."},
        {"a date of two characters", [](DayView& v) { return v.Date("12"); }, "ShortDate -",
         "07.12.", "12"},
        {"a date the character test rejects", [](DayView& v) { return v.Date("A1.2"); },
         "BadDate -", "07.12.", "A1.2"},
        {"a date too long", [](DayView& v) { return v.Date("24.12.1994"); }, "BadDate -", "07.12.",
         ""},
        {"a search", [](DayView& v) { return v.Search("JOU"); }, "None - search", "JOU", "07.12."},
        // The key takes a refused word, as it always has; the view on show stays.
        {"a word of two letters", [](DayView& v) { return v.Search("JO"); }, "ShortWord -", "JO",
         "07.12."},
    };
    for (const Case& c : cases) {
        DayView view(clock_, "");
        // Today's view comes first, so a key still at 07.12. after a refusal shows that the
        // refusal did not touch it.
        view.Start();
        const ViewRequest request = c.request(view);
        EXPECT_EQ(Described(request), c.expected) << c.name;
        EXPECT_EQ(view.CurrentKey(), c.key) << c.name;
        EXPECT_EQ(view.DateInput(), c.dateInput) << c.name;
    }
}

TEST_F(DayViewTest, RefusalsSayTheMessageAndTheFormExpected) {
    EXPECT_STREQ(almanac::kRefusalText, "Tarkista syöttösi!"_ansi);
    EXPECT_STREQ(almanac::kRefusalCaption, "Virhe?");
    const struct {
        Refusal refusal;
        // ShortDate is the one refusal for which the window stays silent, although it has the same
        // expected form as BadDate.
        bool windowSays;
        std::string expected;
    } cases[] = {
        {Refusal::None, false, ""},
        {Refusal::ShortDate, false, "Anna päivä muodossa pp.kk, esimerkiksi 24.12."_ansi},
        {Refusal::BadDate, true, "Anna päivä muodossa pp.kk, esimerkiksi 24.12."_ansi},
        {Refusal::ShortWord, true, "Anna etsittävä sana, jossa on vähintään kolme merkkiä."_ansi},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(almanac::WindowSays(c.refusal), c.windowSays) << RefusalName(c.refusal);
        EXPECT_EQ(almanac::ExpectedForm(c.refusal), c.expected) << RefusalName(c.refusal);
    }
}

// Marked text is the next proposal even when the box is then cancelled; a typed date replaces it.
TEST_F(DayViewTest, MarkedTextIsTheNextDateProposal) {
    DayView view(clock_, "");
    view.Start();
    // The marked text is stored as it is, and the key of the view on show stays at 07.12. until a
    // date is really given.
    view.ProposeDate("24.12.");
    EXPECT_EQ(view.DateInput(), "24.12.");
    EXPECT_EQ(view.CurrentKey(), "07.12.");
    view.Date("1,5");
    EXPECT_EQ(view.DateInput(), "01.05.");
}

// Each row: the moment today's view was taken at, whether a day was chosen then, and the moment
// and clock text of a tick.
TEST_F(DayViewTest, TheViewRollsOverAtMidnightAndAfterAMissedOne) {
    // The roll-over is due when the clock text is "0:00" or when the clock's date is not the one
    // today's view was taken on. Either is enough, which is why a missed midnight is still noticed
    // later.
    struct Case {
        const char* name;
        CalendarDate startDate;
        TimeOfDay startTime;
        bool chooseDay;
        CalendarDate tickDate;
        TimeOfDay tickTime;
        // Handed over separately from the clock, so each row must keep it in step with tickTime.
        const char* clockText;
        bool due;
    };
    const Case cases[] = {
        {"during the day", kWednesday, {12, 0, 0}, false, kWednesday, {23, 59, 50}, "23:59", false},
        {"a chosen day during the day",
         kWednesday,
         {12, 0, 0},
         true,
         kWednesday,
         {23, 59, 50},
         "23:59",
         false},
        {"the minute 0:00", kWednesday, {12, 0, 0}, false, kThursday, {0, 0, 10}, "0:00", true},
        {"0:00 also when today is still the day on show",
         kThursday,
         {0, 0, 5},
         true,
         kThursday,
         {0, 0, 20},
         "0:00",
         true},
        {"the minute after, on the same day",
         kThursday,
         {0, 0, 5},
         false,
         kThursday,
         {0, 1, 0},
         "0:01",
         false},
        {"no tick in the minute 0:00",
         kWednesday,
         {12, 0, 0},
         false,
         kThursday,
         {0, 1, 5},
         "0:01",
         true},
        {"a chosen day after a missed midnight",
         kWednesday,
         {12, 0, 0},
         true,
         kThursday,
         {7, 30, 0},
         "7:30",
         true},
        {"a day before", kThursday, {12, 0, 0}, false, kWednesday, {12, 0, 0}, "12:00", true},
    };
    for (const Case& c : cases) {
        clock_.Set(c.startDate, c.startTime);
        DayView view(clock_, "");
        view.Start();
        // Choosing a day does not change the date that the roll-over compares with: 24.12. is on
        // show while the clock says 7 December, and that alone makes nothing due.
        if (c.chooseDay)
            view.Date("24.12");
        clock_.Set(c.tickDate, c.tickTime);
        EXPECT_EQ(view.RollOverDue(c.clockText), c.due) << c.name;
        // Once today's view is taken again, the day is the clock's.
        view.Today();
        // The text "0:01" leaves the decision to the dates; with "0:00" the answer would be true
        // even after today's view was taken.
        EXPECT_EQ(view.RollOverDue("0:01"), false) << c.name << ", after the roll-over";
    }
}

// Before today's view was first taken, only the clock text rolls over: a window starting in the
// minute 0:00 composes today's view there and then.
TEST_F(DayViewTest, BeforeTheFirstViewOnlyMidnightRollsOver) {
    const DayView view(clock_, "");
    // No view has been taken yet, so there is no earlier date to compare with and an ordinary
    // clock text is not enough.
    EXPECT_FALSE(view.RollOverDue("12:00"));
    EXPECT_TRUE(view.RollOverDue("0:00"));
}

// A changed day file composes the view on show again: its key and kind, scrolled where it was;
// today's view of a day gone is the new day's.
TEST_F(DayViewTest, RecomposeGivesTheViewOnShowOrTheNewToday) {
    struct Case {
        const char* name;
        // Brings a view on show while the clock is at Wednesday; the clock then moves to dayThen
        // before Recompose is called.
        std::function<void(DayView&)> shown;
        CalendarDate dayThen;
        std::string expected;
        const char* key;
        std::string text;
    };
    const std::string thursday =
        "\r\nNIMIP\xC4IV\xC4\xC4NS\xC4 VIETT\xC4\xC4:\r\n08.12. Kyllikki\r\n"
        "\r\nMUISTA:\r\n Lehti\r\n\r\n";
    const std::string wednesday =
        "\r\nNIMIP\xC4IV\xC4\xC4NS\xC4 VIETT\xC4\xC4:\r\n07.12. Aatu\r\n"
        "\r\nMUISTA:\r\n Viikkopalaveri\r\n\r\n";
    const std::string search =
        "Etsitty : JOULU\r\n\r\nTAPAHTUNUT HISTORIASSA:\r\n24.12.1914 Joulurauha rintamalla\r\n"
        "\r\n";
    // Passes the flags of the request on to Compose, as a front end would, so the reminders are
    // included.
    auto composeToday = [](DayView& v) {
        const ViewRequest r = v.Today();
        v.Compose(r.search, r.periodic);
    };
    const Case cases[] = {
        {"today's view on the same day", composeToday, kWednesday, "None - periodic again",
         "07.12.", wednesday},
        {"today's view of a day gone", composeToday, kThursday,
         "None [Tänään on :|Torstai 08.12.1994|Tänään on : Torstai 08.12.1994] periodic"_ansi,
         "08.12.", thursday},
        {"a chosen day stays that day",
         [](DayView& v) {
             // A chosen day is composed without the periodic flag. It does not depend on the
             // clock's day, so it is repeated with "again" even though Thursday has come.
             v.Date("24.12");
             v.Compose(false, false);
         },
         kThursday, "None - again", "24.12.",
         "\r\nTAPAHTUNUT HISTORIASSA:\r\n24.12.1914 Joulurauha rintamalla\r\n\r\n"},
        {"a search, a word refused since",
         [](DayView& v) {
             v.Search("JOULU");
             v.Compose(true, false);
             // The refused word has already replaced the current key, so Recompose must return to
             // the search that was composed and set the key back to JOULU.
             v.Search("JO");
         },
         kThursday, "None - search again", "JOULU", search},
    };
    for (const Case& c : cases) {
        clock_.Set(kWednesday, {12, 0, 0});
        DayView view(clock_, "");
        view.Start();
        c.shown(view);
        clock_.Set(c.dayThen, {7, 30, 0});
        // The "again" flag is set when the same view is repeated. When today's view moves on to
        // Thursday it is a new view: the flag is missing and a date line is given instead.
        const ViewRequest request = view.Recompose();
        EXPECT_EQ(Described(request), c.expected) << c.name;
        EXPECT_EQ(view.CurrentKey(), c.key) << c.name;
        // Composed after Recompose and with its flags, since Compose takes only these and finds
        // the key in the view.
        EXPECT_EQ(view.Compose(request.search, request.periodic), c.text) << c.name;
    }
}

// The day text comes from the view's folder, with the composer's total of what it took.
TEST_F(DayViewTest, ComposeReadsTheFolderAndCountsWhatItTakes) {
    // The scratch folder itself holds a name day for 07.12. from SetUp. It must not turn up in the
    // text, which shows that only the folder given to the view is read.
    const std::filesystem::path other = Folder() / "other";
    std::filesystem::create_directory(other);
    Write((other / "ALMIKO.SAN").c_str(), " 07.12.0000  Sana\r\n");
    DayView view(clock_, other.string());
    EXPECT_EQ(view.Folder(), other.string());
    view.Start();
    EXPECT_EQ(view.Compose(false, true), "\r\nP\xC4IV\xC4N SANA:\r\n07.12. Sana\r\n\r\n");
    // The line has 13 characters of columns, 4 of text and its line feed, so 18.
    EXPECT_EQ(view.ScanTotal(), 18);
    view.Search("ZZZ");
    EXPECT_EQ(view.Compose(true, false), "Etsitty : ZZZ\r\n\r\n");
    EXPECT_EQ(view.ScanTotal(), 0) << "each composition counts anew";
}

TEST(FoundLines, PastTheTitleOfASearch) {
    // A day's text opens with a blank line and a search with its title and a blank line; only what
    // follows that opening counts as found.
    EXPECT_FALSE(almanac::FoundLines("\r\n", false));
    EXPECT_TRUE(almanac::FoundLines("\r\nMUISTA:\r\n x\r\n\r\n", false));
    EXPECT_FALSE(almanac::FoundLines("Etsitty : ZZZ\r\n\r\n", true));
    EXPECT_TRUE(almanac::FoundLines("Etsitty : ZZZ\r\n\r\nMUISTA:\r\n ZZZ\r\n\r\n", true));
    // The flag alone decides which opening is skipped, so the same text that is empty as a search
    // counts as a line here. The caller must pass the flag the text was composed with.
    EXPECT_TRUE(almanac::FoundLines("Etsitty : ZZZ\r\n\r\n", false)) << "a day's text: a line";
}

}  // namespace
