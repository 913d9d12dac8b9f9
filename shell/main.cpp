// Almiko, the desktop program: today's almanac in one window.
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "almanac/clock.h"
#include "almanac/dayfolder.h"
#include "charset/charset.h"
#include "files/folders.h"
#include "platform/platform.h"
#include "resources/resources.h"
#include "shell/app.h"
#include "shell/commandline.h"
#include "system/data_folders.h"
#include "system/failure_report.h"

namespace {

// A folder on the command line that cannot be used.
constexpr int kRefused = 2;

// Said both on the terminal and, when there is a display, in a message box: a program started
// from a launcher has no terminal to read.
int Refuse(const std::string& message1252) {
    std::cerr << charset::Utf8From1252(message1252) << '\n';
    if (!files::Environment("DISPLAY").value_or("").empty())
        MessageBox(nullptr, message1252.c_str(), "Virhe", MB_OK);
    return kRefused;
}

// The sample day files that come with the program, where the installation put them.
std::string SampleFolder() {
    for (const std::string& data : platform::InstalledDataFolders())
        if (almanac::HoldsDayFile(data + "/examples"))
            return data + "/examples";
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    DayFolderRequest request;
    if (const auto status = EndsBeforeWindow(args, std::cout, std::cerr, request))
        return std::cout.flush() ? *status : 1;
    const almanac::DayFolder folder = almanac::ChooseDayFolder(
        almanac::SystemDayFolderInputs(request.folder, request.userFolder));
    if (folder.problem != almanac::DayFolderProblem::None)
        return Refuse(almanac::DayFolderMessage(folder));
    // The first start shows an almanac rather than an empty window. A folder that cannot be
    // made leaves the window empty, as missing day files always have, and the terminal says why.
    if (folder.source == almanac::DayFolderSource::User) {
        errno = 0;
        if (!almanac::PrepareUserFolder(folder.path, SampleFolder())) {
            const int error = errno;
            platform::ReportFailure("omaa päivätiedostojen kansiota ei voitu tehdä", folder.path,
                                    platform::SystemErrorText(error));
        }
    }

    const almanac::SystemClock clock;
    TAlmanacApp app("Almiko", &AlmikoResources, nullptr, nullptr, SW_SHOWNORMAL, clock,
                    folder.path);
    app.Run();
    return app.Status;
}
