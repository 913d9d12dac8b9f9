// The world-clock dialog: the time and weekday in ten cities and in Finland, as they were when
// the dialog opened.
#pragma once

#include <string>

#include "almanac/clock.h"
#include "almanac/worldclock.h"
#include "platform/platform.h"

class TWorldClockDialog : public TDialog {
  public:
    TWorldClockDialog(TWindowsObject* parent, TResourceId name, const almanac::Clock& clock);

    void SetupWindow() override;

    // Puts the city list and the local-time line into the dialog's two texts.
    virtual void FillClocks();
    // The city's time now, "HH:MM wd".
    virtual std::string FormatCityTime(const almanac::City& city);

  private:
    const almanac::Clock& clock_;
};
