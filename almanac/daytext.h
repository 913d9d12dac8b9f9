// The composer that turns the lines selected by a day key into the text
// the window shows: a heading per category, then the shown fields of each selected line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "almanac/clock.h"
#include "almanac/dayfiles.h"

namespace almanac {

// Once the counted length of the selected lines reaches this, nothing further is taken.
inline constexpr int kScanLimit = 8000;

// The title line of a word search, followed by the word and CR LF.
inline constexpr const char* kSearchTitle = "Etsitty : ";

// The characters of src from start onward, at most length of them; empty when start is at or
// past the end.
std::string CopyField(std::string_view src, std::size_t start, std::size_t length);

// Writes the day text of selected lines: the heading of a day file before its first line, then
// the shown fields of each line, while keeping the running total. A caller that selects lines by
// its own means composes exactly what ComposeDayText would.
class DayTextWriter {
  public:
    // weeklyKey and monthlyKey are the active keys, or texts no line holds; a year field equal to
    // either is hidden. The caller keeps them, scanTotal and result alive while writing.
    DayTextWriter(std::string_view weeklyKey, std::string_view monthlyKey, int& scanTotal,
                  std::string& result)
        : weeklyKey_(weeklyKey), monthlyKey_(monthlyKey), scanTotal_(scanTotal), result_(result) {}

    // Takes one selected line of file, as read, and its counted length; lines come in file order
    // and the files in the order their texts should stand. False once nothing further may be
    // taken (the total has reached kScanLimit): the line that reaches it is the last one.
    // ruleDate, for a line whose rule falls on the day shown, is that day's date key dd.mm.: it
    // stands in place of the rule and the year field, as a yearly entry's date would.
    bool Add(const DayFile& file, std::string_view line, int countedLength,
             std::string_view ruleDate = {});

  private:
    std::string_view weeklyKey_;
    std::string_view monthlyKey_;
    int& scanTotal_;
    std::string& result_;
    const DayFile* headed_ = nullptr;  // the file whose heading was written last
};

// The rule lines of a day's view: a line whose rule falls on the day is selected as if it held
// the day's key. The day is today in today's view, and the typed date of this year in another
// day's view; a search has none.
class DayRuleSelector {
  public:
    // The rule keys' texts that every rule falling on day holds, for the scan's filter: the
    // Easter rule of the day when it is within reach of Easter, and > and < before the day's
    // weekday code.
    explicit DayRuleSelector(const CalendarDate& day);
    std::span<const std::string_view> FilterKeys() const { return filterKeys_; }
    // Whether the line's rule falls on the day.
    bool Selects(std::string_view line) const;
    const std::string& DateKey() const { return dateKey_; }

  private:
    CalendarDate day_;
    std::string dateKey_;
    std::string after_, before_, easter_, easterZero_;
    std::vector<std::string_view> filterKeys_;
};

// The day another day's view shows: the date of dayKey (dd.mm.) in today's year, its weekday
// counted on from today's. None when dayKey is no date of that year.
std::optional<CalendarDate> ShownDay(const CalendarDate& today, std::string_view dayKey);

// Composes the day text for dayKey (an upper-case date key or search word, Windows-1252) from the
// day files in folder (ChooseDayFolder; empty for the working folder) into out, replacing its
// content. search adds the title line; periodic also selects the weekly and
// monthly entries of the clock's today. scanTotal is the caller's running total (the day view sets
// it to 0 first); the length of every selected line is added to it. Lines end in CR LF; the text
// grows as needed and is never cut. Missing day files contribute nothing.
void ComposeDayText(const Clock& clock, std::string_view folder, std::string_view dayKey,
                    bool search, bool periodic, int& scanTotal, std::string& out);

}  // namespace almanac
