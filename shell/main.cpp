// Almiko, the desktop program: today's almanac in one window.
#include <iostream>
#include <string>
#include <vector>

#include "almanac/clock.h"
#include "platform/platform.h"
#include "resources/resources.h"
#include "shell/app.h"
#include "shell/commandline.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (const auto status = EndsBeforeWindow(args, std::cout, std::cerr))
        return std::cout.flush() ? *status : 1;
    const almanac::SystemClock clock;
    TAlmanacApp app("Almiko", &AlmikoResources, nullptr, nullptr, SW_SHOWNORMAL, clock);
    app.Run();
    return app.Status;
}
