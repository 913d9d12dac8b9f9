#include "almanac/daycheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>

#include "almanac/calendar.h"
#include "almanac/dayfolder.h"
#include "almanac/dayline.h"
#include "almanac/daytext.h"
#include "charset/charset.h"
#include "charset/literal.h"

namespace almanac {
namespace {

using namespace dayline;

constexpr char kCtrlZ = 0x1A;

constexpr const char* kCtrlZBeforeEnd =
    "Ctrl-Z lopettaa tiedoston tähän: sen jälkeen olevaa ei lueta"_ansi;
constexpr const char* kMixedEncodings =
    "tiedostossa on sekä UTF-8- että Windows-1252-merkkejä, joten se luetaan "
    "Windows-1252-merkistönä ja tämän rivin UTF-8-merkit näkyvät väärin"_ansi;
constexpr const char* kTooLong = " merkkiä: yli 1023 merkin osa näkyy omana rivinään"_ansi;
constexpr const char* kDateOutOfPlace = "päiväys pp.kk. ei ole rivin 2.–7. merkkinä"_ansi;
constexpr const char* kNoSuchDate = " ei ole missään kalenterissa"_ansi;
constexpr const char* kYearField =
    "päiväyksen jälkeen pitää olla vuosi (neljä numeroa tai 0000), "
    "viikkoavain VVVd tai kuukausiavain KKdd"_ansi;
constexpr const char* kWeekday =
    "viikkoavaimen viikonpäivän pitää olla 0–6 (VVV0 on sunnuntai)"_ansi;
constexpr const char* kMonthDay = "kuukausiavaimen päivän pitää olla 1–31"_ansi;
constexpr const char* kMonthlyFiller =
    "kuukausiavaimessa yksinumeroisen päivän edessä pitää olla välilyönti "
    "(KK 5)"_ansi;
constexpr const char* kNeverShown =
    "00.00. ilman viikko- tai kuukausiavainta ei näy minään päivänä"_ansi;
constexpr const char* kTwoBlanks =
    "päiväyksen ja tekstin välissä pitää olla kaksi välilyöntiä"_ansi;

int Number(std::string_view digits) {
    int n = 0;
    for (char c : digits) n = n * 10 + (c - '0');
    return n;
}

enum class YearField { Fine, Bad, Weekday, MonthDay, Filler };

// What a view takes is IsYearOrKey's to say; this only tells a near miss by what it misses.
YearField ClassifyYearField(std::string_view field) {
    if (IsYearOrKey(field))
        return YearField::Fine;
    if (field.size() != kYearWidth)
        return YearField::Bad;
    if (ReadWeeklyKey(field) >= 0)
        return YearField::Weekday;
    // KK05 is a day 1–9 written without its blank.
    if (field.starts_with(kMonthlyPrefix) && field[2] == '0' && IsDigit(field[3]))
        return field[3] == '0' ? YearField::MonthDay : YearField::Filler;
    if (ReadMonthlyKey(field) >= 0)
        return YearField::MonthDay;
    return YearField::Bad;
}

// The line as its writer most likely meant it: a blank, the date with two digits each, the year
// field (0000 when none is there), two blanks and the text. Empty when the line does not begin
// with something that reads as a day and a month.
std::string GuessRightForm(std::string_view line) {
    std::size_t at = line.find_first_not_of(' ');
    if (at == std::string_view::npos)
        return {};
    auto number = [&](int most) -> std::optional<int> {
        std::size_t digits = 0;
        while (at + digits < line.size() && IsDigit(line[at + digits]) && digits < 2) ++digits;
        if (digits == 0)
            return std::nullopt;
        const int n = Number(line.substr(at, digits));
        at += digits;
        return n >= 0 && n <= most ? std::optional<int>(n) : std::nullopt;
    };
    const auto day = number(31);
    if (!day || at >= line.size() || (line[at] != '.' && line[at] != ','))
        return {};
    ++at;
    const auto month = number(12);
    if (!month)
        return {};
    if (at < line.size() && (line[at] == '.' || line[at] == ','))
        ++at;
    const bool periodicDate = *day == 0 && *month == 0;
    if (!periodicDate && !IsDateOfSomeYear(*day, *month))
        return {};
    while (at < line.size() && line[at] == ' ') ++at;

    std::string year(kNoYear);
    const std::string_view rest = line.substr(at);
    std::size_t taken = 0;
    if (rest.size() >= 4 && ClassifyYearField(rest.substr(0, 4)) == YearField::Fine) {
        year = rest.substr(0, 4);
        taken = 4;
    } else if (!rest.empty() && IsDigit(rest[0])) {
        return {};  // a number that is no year: which year was meant cannot be told
    } else if (rest.size() >= 4 && (rest.starts_with(kWeeklyPrefix) || rest.starts_with("vvv")) &&
               IsDigit(rest[3]) && rest[3] <= '6') {
        year = WeeklyKey(rest[3] - '0');
        taken = 4;
    } else if (rest.starts_with(kMonthlyPrefix)) {
        // KK5, KK 5, KK05 and KK15 all name a day of the month.
        std::size_t i = 2;
        while (i < rest.size() && rest[i] == ' ' && i < 3) ++i;
        std::size_t digits = 0;
        while (i + digits < rest.size() && IsDigit(rest[i + digits]) && digits < 2) ++digits;
        const int monthDay = digits > 0 ? Number(rest.substr(i, digits)) : 0;
        if (monthDay < 1 || monthDay > 31)
            return {};
        year = MonthlyKey(monthDay);
        taken = i + digits;
    }
    if (periodicDate && year.size() == 4 && IsDigit(year[0]))
        return {};  // no guess makes an entry for no day into one for some day
    std::string_view text = rest.substr(taken);
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));

    std::string right = " " + DateKey(*day, *month) + year;
    if (!text.empty())
        right += std::string(kSeparator) + std::string(text);
    return right;
}

struct LineFinding {
    std::string what;
    std::string corrected;
};

// The first fault of the fields of one line, read as Windows-1252.
std::optional<LineFinding> CheckFields(std::string_view line) {
    if (line.find_first_not_of(" \t") == std::string_view::npos)
        return std::nullopt;  // an empty line selects nothing and shows nothing
    if (line.size() > kLineLimit)
        return LineFinding{std::to_string(line.size()) + kTooLong, {}};
    auto withGuess = [&](std::string what) {
        std::string right = GuessRightForm(line);
        if (right == line)
            right.clear();
        return LineFinding{std::move(what), std::move(right)};
    };
    const std::string_view date = line.substr(kDateColumn, kDateWidth);
    const std::optional<DayMonth> dayMonth = ReadDateKey(date);
    if (!dayMonth || date.size() != kDateWidth)
        return withGuess(kDateOutOfPlace);
    const int day = dayMonth->day, month = dayMonth->month;
    const bool periodicDate = day == 0 && month == 0;
    if (!periodicDate && !IsDateOfSomeYear(day, month))
        return LineFinding{std::string(date) + kNoSuchDate, {}};
    const std::string_view year = line.substr(kYearColumn, kYearWidth);
    switch (ClassifyYearField(year)) {
        case YearField::Fine:
            break;
        case YearField::Bad:
            return withGuess(kYearField);
        case YearField::Weekday:
            return LineFinding{kWeekday, {}};
        case YearField::MonthDay:
            return LineFinding{kMonthDay, {}};
        case YearField::Filler:
            return withGuess(kMonthlyFiller);
    }
    if (periodicDate && IsDigit(year[0]))
        return LineFinding{kNeverShown, {}};
    if (line.size() > kSeparatorColumn &&
        line.substr(kSeparatorColumn, kSeparator.size()) != kSeparator)
        return withGuess(kTwoBlanks);
    return std::nullopt;
}

// A line that holds a multi-byte UTF-8 sequence and nothing that is not UTF-8.
bool LooksLikeUtf8(std::string_view line) {
    charset::Utf8Validator validator;
    validator.Feed(line);
    return validator.Complete() && validator.SawMultiByte();
}

}  // namespace

std::vector<DayLineProblem> CheckDayFileBytes(std::size_t file, std::string_view bytes) {
    std::vector<DayLineProblem> found;

    // The first Ctrl-Z ends the file; it matters only when something readable follows it.
    const std::size_t ctrlZ = bytes.find(kCtrlZ);
    std::size_t end = bytes.size();
    if (ctrlZ != std::string_view::npos) {
        end = ctrlZ;
        if (bytes.substr(ctrlZ).find_first_not_of("\x1A\r\n \t") != std::string_view::npos) {
            int line = 1;
            for (std::size_t i = 0; i < ctrlZ; ++i) line += bytes[i] == '\n' ? 1 : 0;
            found.push_back({file, line, kCtrlZBeforeEnd, {}});
        }
    }
    std::string_view text = bytes.substr(0, end);

    // A UTF-8 file is read as its Windows-1252 text; a file that is not all UTF-8 is read as
    // Windows-1252, and its UTF-8 lines then show wrong.
    charset::Utf8Validator whole;
    whole.Feed(bytes.substr(0, end));
    const bool utf8File = whole.Complete() && whole.SawMultiByte();
    if (utf8File && text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);

    int number = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        ++number;
        const std::size_t lineFeed = text.find('\n', at);
        const std::size_t stop = lineFeed == std::string_view::npos ? text.size() : lineFeed;
        std::string raw;
        for (char c : text.substr(at, stop - at)) {
            if (c != '\r')
                raw += c;
        }
        at = stop + 1;
        if (!utf8File && LooksLikeUtf8(raw)) {
            found.push_back({file, number, kMixedEncodings, charset::Utf8To1252(raw)});
            continue;
        }
        const std::string line = utf8File ? charset::Utf8To1252(raw) : raw;
        if (auto finding = CheckFields(line))
            found.push_back(
                {file, number, std::move(finding->what), std::move(finding->corrected)});
    }
    // The Ctrl-Z finding belongs after the lines before it.
    std::stable_sort(
        found.begin(), found.end(),
        [](const DayLineProblem& a, const DayLineProblem& b) { return a.line < b.line; });
    return found;
}

namespace {

// Reads a day file whole, as the views read it: only a regular file (a folder or a FIFO under a
// day file's name holds no lines, and O_NONBLOCK keeps the open from waiting for a writer), and
// a read error ends the file.
bool ReadRegularFile(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    char buffer[1 << 16];
    while (regular) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return regular;
}

}  // namespace

std::vector<DayLineProblem> CheckDayFiles(std::string_view folder) {
    std::vector<DayLineProblem> found;
    for (std::size_t file = 0; file < DayFileTable.size(); ++file) {
        std::string bytes;
        if (!ReadRegularFile(DayFilePath(folder, DayFileTable[file]), bytes))
            continue;
        std::vector<DayLineProblem> inFile = CheckDayFileBytes(file, bytes);
        found.insert(found.end(), inFile.begin(), inFile.end());
    }
    return found;
}

}  // namespace almanac
