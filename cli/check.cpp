// The day-file check: one line for each line of a day file that no view can show as meant.
#include <algorithm>
#include <map>
#include <string>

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

namespace {

// Findings of one cause in one file beyond these are counted, and the count told at the end.
constexpr int kFindingsPerCause = 10;

constexpr std::string_view kMore = ": vielä "_ansi;
constexpr std::string_view kSameCause = " riviä samasta syystä kuin rivi "_ansi;

// Writes the findings; those of a cause already told often enough only count.
class Report {
  public:
    explicit Report(const Context& context) : context_(context) {}

    void Add(const almanac::DayLineProblem& problem) {
        found_ = true;
        if (problem.file != file_)
            Summarise();
        file_ = problem.file;
        // The cause is the text without the number or date it begins with.
        const std::size_t start = problem.what.find_first_not_of("0123456789.");
        Cause& cause = causes_[problem.what.substr(std::min(start, problem.what.size()))];
        if (++cause.count == 1)
            cause.firstLine = problem.line;
        if (cause.count <= kFindingsPerCause)
            Write(problem);
    }

    // The counts of the file told last.
    void Summarise() {
        for (const auto& [text, cause] : causes_) {
            if (cause.count > kFindingsPerCause)
                context_.out << TerminalText(std::string(almanac::DayFileTable[file_].fileName) +
                                             std::string(kMore) +
                                             std::to_string(cause.count - kFindingsPerCause) +
                                             std::string(kSameCause) +
                                             std::to_string(cause.firstLine))
                             << '\n';
        }
        causes_.clear();
    }

    bool Found() const { return found_; }

  private:
    struct Cause {
        int count = 0;
        int firstLine = 0;
    };

    void Write(const almanac::DayLineProblem& problem) {
        std::string text = almanac::DayFileTable[problem.file].fileName;
        if (problem.line > 0)
            text += ":" + std::to_string(problem.line);
        text += ": " + problem.what;
        if (!problem.corrected.empty())
            text += std::string(kRightForm) + problem.corrected + "\"";
        // The right form is a day file's line: the terminal sees it made harmless.
        context_.out << TerminalText(text) << '\n';
    }

    const Context& context_;
    bool found_ = false;
    std::size_t file_ = 0;
    std::map<std::string, Cause> causes_;
};

}  // namespace

int Check(const Context& context, std::span<const std::string>) {
    Report report(context);
    almanac::CheckDayFiles(context.folder,
                           [&](const almanac::DayLineProblem& problem) { report.Add(problem); });
    report.Summarise();
    if (!report.Found()) {
        if (!context.quiet)
            context.out << TerminalText(kAllFine);
        return kSuccess;
    }
    return kFoundProblems;
}

}  // namespace cli
