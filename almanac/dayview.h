// The day's view that both programs draw: today's, a chosen day's or a search's, each as the
// label and the date line above the day text, the day key and the composed text; the checks of a
// typed date and a search word with the message a refused one gets; and when a view on show has
// gone stale (a new day, also after a machine slept through midnight; a changed day file). The
// window draws it in its controls, almiko-cli as lines of text; neither decides any of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "almanac/clock.h"
#include "charset/literal.h"

namespace almanac {

// The message of a refused date or word, and its caption (Windows-1252).
inline constexpr const char* kRefusalText = "Tarkista syöttösi!"_ansi;
inline constexpr const char* kRefusalCaption = "Virhe?";

// Why a typed date or search word gives no view.
enum class Refusal {
    None,
    ShortDate,  // two characters or fewer: the window lets it pass without a word
    BadDate,    // not in the form pp.kk
    ShortWord,  // a search word of two characters or fewer
};

// Whether the window says kRefusalText for the refusal; a date too short to be one it lets pass
// in silence, as it always has.
constexpr bool WindowSays(Refusal refusal) {
    return refusal == Refusal::BadDate || refusal == Refusal::ShortWord;
}

// The form that was expected, one line for a terminal to add under kRefusalText (Windows-1252);
// empty for Refusal::None.
std::string_view ExpectedForm(Refusal refusal);

// The proposal of the search box when nothing is marked.
inline constexpr const char* kSearchProposal = "Etsitty";

// What stands above the day text: the label and the date line, and the two as one line of text
// for a front end without labels (today's "Tänään on : " and the long date; a chosen
// day's date line alone, which names the day).
struct DateLine {
    std::string label;
    std::string text;
    std::string line;
};

// What a front end does for a request: on a refusal nothing but (where WindowSays) the message;
// otherwise it shows the date line when there is one (a search leaves the one on show), then the
// day text of the current key, composed with these flags.
struct ViewRequest {
    Refusal refusal = Refusal::None;
    std::optional<DateLine> dateLine;
    bool search = false;
    bool periodic = false;
    // The view on show composed again: the front end keeps it scrolled where it was.
    bool again = false;
};

// Whether a composed day text holds a line of a day file, past the title line of a search.
bool FoundLines(std::string_view composed, bool search);

// The state of one window's view, or of one terminal command's. Every request reads the clock
// anew; the day files are read only by Compose.
class DayView {
  public:
    // folder: where the day files are (ChooseDayFolder; empty for the working folder).
    DayView(const Clock& clock, std::string folder) : clock_(clock), folder_(std::move(folder)) {}

    // The first view: today's, and today's date key as the proposal of the first typed date.
    ViewRequest Start();
    // Today's view: the long date under "Tänään on :", today's date key, the weekly and monthly
    // entries; the roll-over and the way back from another view.
    ViewRequest Today();
    // Text marked in the day text is the next date proposal, whether or not the box then ends
    // with OK.
    void ProposeDate(std::string_view selection) { dateInput_ = selection; }
    // A typed date, as the input box gives it. DateInput takes it and keeps what the check
    // leaves of it (dd.mm. when taken; emptied when too long or too short to normalise).
    ViewRequest Date(std::string_view typed);
    // A search word, as the input box gives it. The key takes it even when it is refused; the
    // view on show stays all the same.
    ViewRequest Search(std::string_view typed);
    // The day files changed, or F5: the view on show composed again, its key again the current
    // one; today's view of a day gone is the new day's.
    ViewRequest Recompose();

    // At a tick: whether the view on show gives way to the new today: in the minute 0:00, as it
    // always has, and on the first tick after the day of today's view has gone (a machine that
    // slept or was busy over midnight gets no tick in that minute). The clock text is that of
    // the tick's reading.
    bool RollOverDue(std::string_view clockText) const;

    // The day text of the current key, from the day files as they are now, noted as the view on
    // show. search adds the title line; periodic the weekly and monthly entries of today.
    std::string Compose(bool search, bool periodic);

    const std::string& CurrentKey() const { return currentKey_; }
    const std::string& DateInput() const { return dateInput_; }
    const std::string& SearchInput() const { return searchInput_; }
    // The long date of today's view.
    const std::string& TodayText() const { return todayText_; }
    // What the last composition counted of the lines it took.
    int ScanTotal() const { return scanTotal_; }
    const std::string& Folder() const { return folder_; }

  private:
    // Whether today's view has been composed for a day other than the clock's today.
    bool TodayIsGone() const;

    const Clock& clock_;
    std::string folder_;
    std::string currentKey_;
    std::string dateInput_;
    std::string searchInput_;
    std::string todayText_;
    // The date (compact, with the year) that today's view was last taken for; empty before.
    std::string todayDate_;
    // The view on show: its key and kind, as Compose last made it.
    std::string shownKey_;
    bool shownSearch_ = false;
    bool shownPeriodic_ = true;
    int scanTotal_ = 0;
};

}  // namespace almanac
