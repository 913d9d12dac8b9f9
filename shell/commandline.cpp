#include "shell/commandline.h"

#include "charset/charset.h"
#include "cli/options.h"

namespace {

constexpr std::string_view kProgram = "almiko";

constexpr std::string_view kUsage =
    "K\xE4ytt\xF6: almiko [VALITSIMET] [KANSIO]\n"
    "\n"
    "P\xE4iv\xE4n almanakka ikkunassa: nimip\xE4iv\xE4t, historia, syntym\xE4p\xE4iv\xE4t,\n"
    "muistettavat ja p\xE4iv\xE4n sana.\n"
    "\n"
    "  KANSIO         p\xE4iv\xE4tiedostojen kansio\n"
    "  --user-folder  oma kansio $XDG_DATA_HOME/almiko, nykyisest\xE4 kansiosta riippumatta\n"
    "  --help, -h     t\xE4m\xE4 ohje\n"
    "  --version      ohjelman versio\n"
    "\n"
    "Ilman kansiota p\xE4iv\xE4tiedostot luetaan nykyisest\xE4 kansiosta, jos siin\xE4 on jokin\n"
    "p\xE4iv\xE4tiedosto (ALMIKO.NIM, .HIS, .SYN, .MUI, .SAN); muuten omasta kansiosta\n"
    "$XDG_DATA_HOME/almiko (~/.local/share/almiko), joka tehd\xE4\xE4n ensimm\xE4isell\xE4 "
    "kerralla.\n";

constexpr cli::Option kOptions[] = {
    {"--user-folder"},
    {"--help", "-h"},
    {"--version"},
};

constexpr int kSuccess = 0;
constexpr int kRefused = 2;

}  // namespace

std::optional<int> EndsBeforeWindow(std::span<const std::string> args, std::ostream& out,
                                    std::ostream& err, DayFolderRequest& request) {
    cli::CommandLine line;
    std::string problem;
    if (!cli::ParseCommandLine(args, kOptions, line, problem)) {
        err << cli::UsageErrorText(kProgram, problem);
        return kRefused;
    }
    if (line.Has("--help")) {
        out << charset::Utf8From1252(kUsage);
        return kSuccess;
    }
    if (line.Has("--version")) {
        out << cli::VersionText(kProgram);
        return kSuccess;
    }
    if (line.operands.size() > 1) {
        err << cli::UsageErrorText(kProgram, cli::ExtraOperand(line.operands[1]));
        return kRefused;
    }
    request = {};
    if (!line.operands.empty())
        request.folder = line.operands[0];
    request.userFolder = line.Has("--user-folder");
    return std::nullopt;
}
