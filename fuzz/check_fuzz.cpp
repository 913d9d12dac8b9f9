// The day-file check on a file made of the input. Input: one byte of chunk size, then the file.
// Whatever the size of the chunks the file is read in, from memory or from the file itself, the
// findings are the same, in line order, each of a line the file has. Every rule key a line holds
// reads back from its own written form, and holds no key of the other kinds.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "almanac/daycheck.h"
#include "almanac/dayfiles.h"
#include "almanac/dayline.h"
#include "almanac/dayrule.h"
#include "charset/charset.h"
#include "fuzz/fuzz_file.h"

namespace {

bool Same(const std::vector<almanac::DayLineProblem>& a,
          const std::vector<almanac::DayLineProblem>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const almanac::DayLineProblem& x, const almanac::DayLineProblem& y) {
                          return x.file == y.file && x.line == y.line && x.what == y.what &&
                                 x.corrected == y.corrected;
                      });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::size_t chunk = 1 + data[0] % 64;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    constexpr std::size_t kFile = 3;

    const std::vector<almanac::DayLineProblem> whole = almanac::CheckDayFileBytes(kFile, bytes);
    if (!Same(almanac::CheckDayFileBytes(kFile, bytes, chunk), whole))
        std::abort();

    const int lines = 1 + static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
    int previous = 1;
    for (const almanac::DayLineProblem& problem : whole) {
        if (problem.file != kFile || problem.line < previous || problem.line > lines ||
            problem.what.empty())
            std::abort();
        previous = problem.line;
    }

    for (std::size_t at = 0; at <= bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
        const std::string line = bytes.substr(at, end - at);
        at = end + 1;
        const auto rule = almanac::dayrule::ReadDayRule(line);
        if (!rule)
            continue;
        const std::string key = almanac::dayrule::RuleKey(*rule);
        const auto again = almanac::dayrule::ReadDayRule(" " + key);
        if (!again || almanac::dayrule::RuleKey(*again) != key)
            std::abort();
        const std::string upper = charset::Upper1252Copy(line.substr(1, 10));
        for (std::size_t i = 0; i + 4 <= upper.size(); ++i) {
            const std::string_view rest = std::string_view(upper).substr(i);
            if (almanac::dayline::ReadDateKey(rest) || almanac::dayline::ReadWeeklyKey(rest) >= 0 ||
                almanac::dayline::ReadMonthlyKey(rest) >= 0)
                std::abort();
        }
    }

    // The same file read from the folder, the other files missing.
    const std::string& folder = fuzz::WorkDirectory();
    fuzz::WriteFile(folder + "/" + almanac::DayFileTable[kFile].fileName, bytes);
    std::vector<almanac::DayLineProblem> fromFile;
    almanac::CheckDayFiles(
        folder, [&](almanac::DayLineProblem problem) { fromFile.push_back(std::move(problem)); });
    if (!Same(fromFile, whole))
        std::abort();
    return 0;
}
