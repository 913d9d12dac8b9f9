// The main window: the date line, the clock, the read-only day text and the five buttons; the
// 15-second clock timer with the roll-over to a new day; the commands of the menu and buttons.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "almanac/clock.h"
#include "almanac/datekeys.h"
#include "almanac/dayview.h"
#include "almanac/typeddate.h"
#include "platform/platform.h"

class TAlmanacWindow : public TWindow {
  public:
    // The outer size of the window in pixels, and the height its top is centred with.
    static constexpr int kWidth = 622;
    static constexpr int kHeight = 458;
    static constexpr int kCentringHeight = 442;
    static constexpr unsigned kTimerId = 1;
    static constexpr unsigned kTimerPeriodMs = 15000;

    // The input boxes' buffers: what the box takes, and the terminator.
    static constexpr std::size_t kInputSize = almanac::kInputLimit + 1;

    // dayFolder: where the day files are (almanac::ChooseDayFolder; empty for the working
    // folder).
    TAlmanacWindow(TWindowsObject* parent, const char* title, const almanac::Clock& clock,
                   std::string dayFolder = {});
    ~TAlmanacWindow() override;

    bool CanClose() override;
    void GetWindowClass(WNDCLASS& windowClass) override;
    const char* GetClassName() override;
    void SetupWindow() override;
    const TResponseTable& Responses() const override;

    // The window's own operations; each hands its work to the almanac with the window's clock
    // and its view.
    virtual void FormatDate(std::string& buffer, almanac::DateKind kind);
    virtual void RefreshDayText(bool search, bool periodic);
    virtual void ComposeDayText(std::string& out, bool search, bool periodic);
    virtual void TimerTick();
    virtual int NormalizeDate(std::string& text);
    virtual void ReadSettings();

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

    // The view's state, as the almanac keeps it.
    const std::string& CurrentKey() const { return view_.CurrentKey(); }
    const std::string& DateInput() const { return view_.DateInput(); }
    const std::string& SearchInput() const { return view_.SearchInput(); }
    const std::string& TodayText() const { return view_.TodayText(); }
    const std::string& DayFolder() const { return view_.Folder(); }

    std::int16_t WindowLeft = 0;
    std::int16_t WindowTop = 0;
    // The editor setting followed by one blank (settings::ReadEditorCommand).
    std::string EditorCommand;
    // The clock as shown, H:MM.
    std::string ClockText;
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
    // Draws what the view asks for: its message on a refusal, else its date line and its day
    // text.
    void Show(const almanac::ViewRequest& request);
    // Composes the view of the current key into the day text, scrolled where it was where the
    // text before that is unchanged when keepScroll.
    void ShowView(bool search, bool periodic, bool keepScroll);
    // Today's view (the roll-over and the right click).
    void ShowToday();
    // The view on show composed again from the day files as they are now (F5, and a change of
    // the day files).
    void RecomposeView();
    // The marked part of the day text as the proposal of an input box; false without a mark.
    bool ProposeSelection(char (&input)[kInputSize]);
    // Runs the input box on buffer; true when it ended with OK.
    bool AskInput(const char* caption, const char* prompt, char (&buffer)[kInputSize]);

    const almanac::Clock& clock_;
    almanac::DayView view_;
    // Follows the day files of the folder in use; the view is composed again when they change.
    std::unique_ptr<platform::FolderWatch> folderWatch_;
    // The client area at the window's first size (below the menu bar), which the layout is for.
    RECT firstClient_{};
};
