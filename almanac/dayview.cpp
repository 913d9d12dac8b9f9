#include "almanac/dayview.h"

#include "almanac/datekeys.h"
#include "almanac/daysahead.h"
#include "almanac/daytext.h"
#include "almanac/typeddate.h"
#include "charset/literal.h"

namespace almanac {
namespace {

constexpr const char* kTodayLabel = "Tänään on :"_ansi;
constexpr const char* kDayLabel = "Päiväys:"_ansi;
constexpr std::string_view kDayLine = "Päivä, jonka tapahtumat näytän: "_ansi;
constexpr std::string_view kExpectedDate = "Anna päivä muodossa pp.kk, esimerkiksi 24.12."_ansi;
constexpr std::string_view kExpectedWord =
    "Anna etsittävä sana, jossa on vähintään kolme merkkiä."_ansi;
constexpr std::string_view kLineEnd = "\r\n";

std::string Today(const Clock& clock, DateKind kind) {
    std::string text;
    FormatDate(clock, text, kind);
    return text;
}

}  // namespace

std::string_view ExpectedForm(Refusal refusal) {
    switch (refusal) {
        case Refusal::ShortDate:
        case Refusal::BadDate:
            return kExpectedDate;
        case Refusal::ShortWord:
            return kExpectedWord;
        case Refusal::None:
            break;
    }
    return {};
}

bool FoundLines(std::string_view composed, bool search) {
    if (search) {
        const std::size_t titleEnd = composed.find(kLineEnd);
        composed.remove_prefix(titleEnd == std::string_view::npos ? composed.size()
                                                                  : titleEnd + kLineEnd.size());
    }
    return HoldsEntries(composed);
}

ViewRequest DayView::Start() {
    ViewRequest request = Today();
    dateInput_ = currentKey_;
    return request;
}

ViewRequest DayView::Today() {
    todayText_ = almanac::Today(clock_, DateKind::LongDate);
    // The date is noted before the key is taken: should the day change in between, the next
    // tick sees the change and today's view is taken again.
    todayDate_ = almanac::Today(clock_, DateKind::CompactDate);
    currentKey_ = almanac::Today(clock_, DateKind::DateKey);
    ViewRequest request;
    request.dateLine = DateLine{kTodayLabel, todayText_, kTodayLabel + (" " + todayText_)};
    request.periodic = true;
    return request;
}

ViewRequest DayView::Date(std::string_view typed) {
    dateInput_ = typed;
    ViewRequest request;
    if (dateInput_.size() < kShortestDate) {
        request.refusal = Refusal::ShortDate;
        return request;
    }
    if (NormalizeDate(dateInput_) != 0) {
        request.refusal = Refusal::BadDate;
        return request;
    }
    currentKey_ = dateInput_;
    const std::string line = std::string(kDayLine) + currentKey_;
    request.dateLine = DateLine{kDayLabel, line, line};
    return request;
}

ViewRequest DayView::Search(std::string_view typed) {
    searchInput_ = typed;
    currentKey_ = searchInput_;
    ViewRequest request;
    if (currentKey_.size() < kShortestWord)
        request.refusal = Refusal::ShortWord;
    else
        request.search = true;
    return request;
}

// The key of the view on show, which a refused search word may have replaced in the current key
// without a new view, is the one composed again. Today's view of a day that has gone (no tick
// came since midnight, as on a machine that slept through it) is the new day's, as the next tick
// would make it: its date key and its weekly and monthly keys are of one day.
ViewRequest DayView::Recompose() {
    if (shownPeriodic_ && !shownSearch_ && TodayIsGone())
        return Today();
    currentKey_ = shownKey_;
    ViewRequest request;
    request.search = shownSearch_;
    request.periodic = shownPeriodic_;
    request.again = true;
    return request;
}

bool DayView::RollOverDue(std::string_view clockText) const {
    return clockText == "0:00" || TodayIsGone();
}

std::string DayView::Compose(bool search, bool periodic) {
    scanTotal_ = 0;
    std::string text;
    ComposeDayText(clock_, folder_, currentKey_, search, periodic, scanTotal_, text);
    shownKey_ = currentKey_;
    shownSearch_ = search;
    shownPeriodic_ = periodic;
    return text;
}

bool DayView::TodayIsGone() const {
    return !todayDate_.empty() && almanac::Today(clock_, DateKind::CompactDate) != todayDate_;
}

}  // namespace almanac
