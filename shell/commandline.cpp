#include "shell/commandline.h"

#include "charset/charset.h"
#include "charset/literal.h"
#include "options/options.h"

namespace {

constexpr std::string_view kProgram = "almiko";

constexpr std::string_view kUsage =
    "Käyttö: almiko [VALITSIMET] [KANSIO]\n"
    "\n"
    "Päivän almanakka ikkunassa: nimipäivät, historia, syntymäpäivät,\n"
    "muistettavat ja päivän sana.\n"
    "\n"
    "  KANSIO         päivätiedostojen kansio\n"
    "  --user-folder  oma kansio $XDG_DATA_HOME/almiko, nykyisestä kansiosta riippumatta\n"
    "  --help, -h     tämä ohje\n"
    "  --version      ohjelman versio\n"
    "\n"
    "Ilman kansiota päivätiedostot luetaan nykyisestä kansiosta, jos siinä on jokin\n"
    "päivätiedosto (ALMIKO.NIM, .HIS, .SYN, .MUI, .SAN, .JUH); muuten omasta kansiosta\n"
    "$XDG_DATA_HOME/almiko (~/.local/share/almiko), joka tehdään ensimmäisellä kerralla.\n"_ansi;

constexpr options::Option kOptions[] = {
    {"--user-folder"},
    {"--help", "-h"},
    {"--version"},
};

constexpr int kSuccess = 0;
constexpr int kRefused = 2;

}  // namespace

std::optional<int> EndsBeforeWindow(std::span<const std::string> args, std::ostream& out,
                                    std::ostream& err, DayFolderRequest& request) {
    options::CommandLine line;
    std::string problem;
    if (!options::ParseCommandLine(args, kOptions, line, problem)) {
        err << options::UsageErrorText(kProgram, problem);
        return kRefused;
    }
    if (line.Has("--help")) {
        out << charset::Utf8From1252(kUsage);
        return kSuccess;
    }
    if (line.Has("--version")) {
        out << options::VersionText(kProgram);
        return kSuccess;
    }
    if (line.operands.size() > 1) {
        err << options::UsageErrorText(kProgram, options::ExtraOperand(line.operands[1]));
        return kRefused;
    }
    request = {};
    if (!line.operands.empty())
        request.folder = line.operands[0];
    request.userFolder = line.Has("--user-folder");
    return std::nullopt;
}
