// The day-file check: one line for each line of a day file that no view can show as meant.
#include "almanac/daycheck.h"
#include "almanac/daytext.h"
#include "charset/literal.h"
#include "cli/cli.h"
#include "cli/commands.h"

namespace cli {
namespace {

constexpr std::string_view kRightForm = "; oikein: \"";
constexpr std::string_view kAllFine = "Päivätiedostoissa ei ole virheitä.\n"_ansi;

}  // namespace

int Check(const Context& context, std::span<const std::string>) {
    const std::vector<almanac::DayLineProblem> found = almanac::CheckDayFiles(context.folder);
    for (const almanac::DayLineProblem& problem : found) {
        std::string text = std::string(almanac::DayFileTable[problem.file].fileName) + ":" +
                           std::to_string(problem.line) + ": " + problem.what;
        if (!problem.corrected.empty())
            text += std::string(kRightForm) + problem.corrected + "\"";
        // The right form is a day file's line: the terminal sees it made harmless.
        context.out << TerminalText(text) << '\n';
    }
    if (found.empty()) {
        if (!context.quiet)
            context.out << TerminalText(kAllFine);
        return kSuccess;
    }
    return kFoundProblems;
}

}  // namespace cli
