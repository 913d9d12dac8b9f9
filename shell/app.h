// The application object: it names the program "Almiko" and makes the main window.
#pragma once

#include <string>

#include "almanac/clock.h"
#include "platform/platform.h"

class TAlmanacApp : public TApplication {
  public:
    // clock is the source of today's date and time for every window of the program; dayFolder
    // where the day files are (almanac::ChooseDayFolder; empty for the working folder).
    TAlmanacApp(const char* name, HINSTANCE instance, HINSTANCE prevInstance, const char* cmdLine,
                int cmdShow, const almanac::Clock& clock, std::string dayFolder = {});

    void InitMainWindow() override;

  private:
    const almanac::Clock& clock_;
    std::string dayFolder_;
};
