// The application object: it names the program "Almiko" and makes the main window.
#pragma once

#include "almanac/clock.h"
#include "platform/platform.h"

class TAlmanacApp : public TApplication {
  public:
    // clock is the source of today's date and time for every window of the program.
    TAlmanacApp(const char* name, HINSTANCE instance, HINSTANCE prevInstance, const char* cmdLine,
                int cmdShow, const almanac::Clock& clock);

    void InitMainWindow() override;

  private:
    const almanac::Clock& clock_;
};
