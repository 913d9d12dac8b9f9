// Almiko, the desktop program: today's almanac in one window.
#include "almanac/clock.h"
#include "platform/platform.h"
#include "resources/resources.h"
#include "shell/app.h"

int main() {
    const almanac::SystemClock clock;
    TAlmanacApp app("Almiko", &AlmikoResources, nullptr, nullptr, SW_SHOWNORMAL, clock);
    app.Run();
    return app.Status;
}
