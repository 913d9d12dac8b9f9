// The main window: the date line, the clock, the read-only day text and the five buttons; the
// 15-second clock timer with the roll-over to a new day; the commands of the menu and buttons.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "almanac/clock.h"
#include "platform/platform.h"
#include "shell/globals.h"

class TAlmanacWindow : public TWindow {
  public:
    // The outer size of the window in pixels, and the height its top is centred with.
    static constexpr int kWidth = 622;
    static constexpr int kHeight = 458;
    static constexpr int kCentringHeight = 442;
    static constexpr unsigned kTimerId = 1;
    static constexpr unsigned kTimerPeriodMs = 15000;

    TAlmanacWindow(TWindowsObject* parent, const char* title, const almanac::Clock& clock);
    ~TAlmanacWindow() override;

    bool CanClose() override;
    void GetWindowClass(WNDCLASS& windowClass) override;
    const char* GetClassName() override;
    void SetupWindow() override;
    const TResponseTable& Responses() const override;

    // The window's own operations; each hands its work to the almanac with the window's clock
    // and state.
    virtual void FormatDate(std::string& buffer, int kind);
    virtual void RefreshDayText(bool search, bool periodic);
    virtual void ComposeDayText(std::string& out, bool search, bool periodic);
    virtual std::string CopyField(std::string_view src, std::size_t start, std::size_t length);
    virtual void TimerTick();
    virtual int NormalizeDate(std::string& text);
    virtual void ReadSettings();
    virtual int CheckDateChars(std::string_view text);

    // Message handlers.
    void WMTimer(TMessage& msg);
    void WMRButtonDown(TMessage& msg);
    void WMSize(TMessage& msg);
    void WMKeyDown(TMessage& msg);
    void IDEditFiles(TMessage& msg);
    void CMEditFiles(TMessage& msg);
    void IDShowDate(TMessage& msg);
    void CMShowDate(TMessage& msg);
    void IDSearch(TMessage& msg);
    void CMSearch(TMessage& msg);
    void IDHelp(TMessage& msg);
    void CMHelp(TMessage& msg);
    void IDQuit(TMessage& msg);
    void CMWorldClock(TMessage& msg);
    void CMAbout(TMessage& msg);

    std::int16_t WindowLeft = 0;
    std::int16_t WindowTop = 0;
    std::string TodayText;
    std::int16_t ScanTotal = 0;
    TEdit* DayText;
    TButton* EditFilesButton;
    TButton* ShowDateButton;
    TButton* SearchButton;
    TButton* QuitButton;
    TButton* HelpButton;
    TStatic* ClockLabel;
    TStatic* ClockDisplay;
    TStatic* DateLabel;
    TStatic* DateLine;
    HCURSOR ArrowCursor = nullptr;
    HCURSOR WaitCursor = nullptr;

  private:
    // The view on show composed again from the day files as they are now: the same key, the
    // same kind of view, scrolled where it was where the text before that is unchanged (F5,
    // and a change of the day files).
    void RecomposeView();
    // Composes the view of CurrentKey into the day text and notes it as the view on show.
    void ShowView(bool search, bool periodic, bool keepScroll);
    // Today's view: the long date under "Tänään on :", today's date key, the day text with the
    // weekly and monthly entries (the roll-over and the right click).
    void ShowToday();
    // Sets CurrentKey to today's date key and notes the date that today's view is composed for.
    void TakeTodaysKey();
    // The marked part of the day text as the proposal of an input box; false without a mark.
    bool ProposeSelection(char (&input)[globals::kKeySize]);
    // Runs the input box on buffer; true when it ended with OK.
    bool AskInput(const char* caption, const char* prompt, char (&buffer)[globals::kKeySize]);

    const almanac::Clock& clock_;
    // The date (FormatDate kind 3, with the year) for which today's view was last composed;
    // empty before the first.
    std::string todayViewDate_;
    // The view on show: its key and kind, as RefreshDayText last composed it.
    std::string shownKey_;
    bool shownSearch_ = false;
    bool shownPeriodic_ = true;
    // Follows the day files of the folder in use; the view is composed again when they change.
    std::unique_ptr<platform::FolderWatch> folderWatch_;
    // The client area at the window's first size (below the menu bar), which the layout is for.
    RECT firstClient_{};
};
