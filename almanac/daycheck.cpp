#include "almanac/daycheck.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>

#include "almanac/calendar.h"
#include "almanac/dayfolder.h"
#include "almanac/dayline.h"
#include "almanac/dayrule.h"
#include "almanac/daytext.h"
#include "charset/charset.h"
#include "charset/literal.h"
#include "files/descriptor.h"
#include "files/read.h"

namespace almanac {
namespace {

using namespace dayline;

constexpr char kCtrlZ = 0x1A;

constexpr const char* kCtrlZBeforeEnd =
    "Ctrl-Z lopettaa tiedoston tähän: sen jälkeen olevaa ei lueta"_ansi;
constexpr const char* kUtf8AmongWindows1252 =
    "rivi on UTF-8-merkistöä ja aiemmat rivit Windows-1252-merkistöä: Almiko näyttää "
    "kummatkin oikein, mutta muut ohjelmat voivat näyttää osan väärin"_ansi;
constexpr const char* kWindows1252AmongUtf8 =
    "rivi on Windows-1252-merkistöä ja aiemmat rivit UTF-8-merkistöä: Almiko näyttää "
    "kummatkin oikein, mutta muut ohjelmat voivat näyttää osan väärin"_ansi;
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
constexpr const char* kBareCarriageReturn =
    "rivinvaihtona on pelkkä CR, jonka näkymät ohittavat: rivit näkyvät yhtenä rivinä"_ansi;
constexpr const char* kTextAfterNul =
    "NUL-merkki katkaisee rivin: sen jälkeistä tekstiä ei näytetä eikä etsitä"_ansi;
constexpr const char* kNoPermission =
    "tiedostoa ei saa lukea (lukuoikeus puuttuu), joten mikään näkymä ei näytä sitä"_ansi;
constexpr const char* kCannotRead =
    "tiedostoa ei voi lukea, joten mikään näkymä ei näytä sitä kokonaan"_ansi;
constexpr const char* kEasterForm =
    "pääsiäissääntö on PAAS+NN tai PAAS-NN, NN kaksi numeroa 00–63 "
    "(PAAS-02 on pitkäperjantai, PAAS+39 helatorstai)"_ansi;
constexpr const char* kWeekdayForm =
    "viikonpäiväsääntö on pp.kk>VP (VP pp.kk. tai sen jälkeen) tai pp.kk<VP (VP pp.kk. tai "
    "sitä ennen), VP jokin näistä: SU MA TI KE TO PE LA (08.05>SU on äitienpäivä)"_ansi;
constexpr const char* kRuleDate =
    " ei ole missään kalenterissa: säännön päivän pitää olla pp.kk, joka on joka vuosi"_ansi;
constexpr const char* kRuleLeapDay =
    "29.02 ei ole joka vuosi: säännön päiväksi käy 28.02 tai 01.03 (esimerkiksi 01.03<SU on "
    "helmikuun viimeinen sunnuntai tai 1.3.)"_ansi;
constexpr const char* kRuleOutOfPlace = "sääntö ei ole rivin 2.–11. merkkeinä"_ansi;
constexpr const char* kRuleColumns =
    "säännön jälkeen pitää olla välilyöntejä: teksti alkaa 14. merkistä"_ansi;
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
    if (rest.size() >= kYearWidth &&
        ClassifyYearField(rest.substr(0, kYearWidth)) == YearField::Fine) {
        year = rest.substr(0, kYearWidth);
        taken = kYearWidth;
    } else if (!rest.empty() && IsDigit(rest[0])) {
        return {};  // a number that is no year: which year was meant cannot be told
    } else if (rest.size() >= 4 && (rest.starts_with(kWeeklyPrefix) || rest.starts_with("vvv")) &&
               IsDigit(rest[3]) && rest[3] <= '6') {
        year = WeeklyKey(rest[3] - '0');
        taken = 4;
    } else if (rest.starts_with(kMonthlyPrefix) || rest.starts_with("kk")) {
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

// A rule written loosely, as its writer most likely meant it: PAAS, a sign and one or two digits
// 00–63, or a day and month of one or two digits, > or <, and a weekday code; then the text from
// column 13. Empty when no such rule can be read at the line's start.
std::string GuessRightRule(std::string_view line) {
    std::size_t at = line.find_first_not_of(' ');
    if (at == std::string_view::npos)
        return {};
    const std::string upper = charset::Upper1252Copy(line);
    auto number = [&](int most) -> std::optional<int> {
        std::size_t digits = 0;
        while (at + digits < upper.size() && IsDigit(upper[at + digits]) && digits < 2) ++digits;
        if (digits == 0)
            return std::nullopt;
        const int n = Number(std::string_view(upper).substr(at, digits));
        at += digits;
        return n <= most ? std::optional<int>(n) : std::nullopt;
    };
    dayrule::DayRule rule;
    if (std::string_view(upper).substr(at).starts_with(dayrule::kEasterPrefix)) {
        at += dayrule::kEasterPrefix.size();
        if (at >= upper.size() || (upper[at] != '+' && upper[at] != '-'))
            return {};
        const bool before = upper[at++] == '-';
        const auto offset = number(dayrule::kMostEasterOffset);
        if (!offset || (at < upper.size() && upper[at] != ' '))
            return {};
        rule.offset = before ? -*offset : *offset;
    } else {
        const auto day = number(31);
        if (!day || at >= upper.size() || (upper[at] != '.' && upper[at] != ','))
            return {};
        ++at;
        const auto month = number(12);
        if (!month || !IsDateOfSomeYear(*day, *month) || (*day == 29 && *month == 2))
            return {};
        if (at < upper.size() && (upper[at] == '.' || upper[at] == ','))
            ++at;
        if (at >= upper.size() || (upper[at] != '>' && upper[at] != '<'))
            return {};
        rule.kind = upper[at++] == '>' ? dayrule::RuleKind::WeekdayOnOrAfter
                                       : dayrule::RuleKind::WeekdayOnOrBefore;
        rule.day = *day;
        rule.month = *month;
        const std::string_view code = std::string_view(upper).substr(at, 2);
        const auto known =
            std::find(dayrule::kWeekdayCodes.begin(), dayrule::kWeekdayCodes.end(), code);
        if (known == dayrule::kWeekdayCodes.end())
            return {};
        rule.weekday = static_cast<int>(known - dayrule::kWeekdayCodes.begin());
        at += 2;
        if (at < upper.size() && upper[at] != ' ')
            return {};
    }
    std::string_view text = line.substr(std::min(at, line.size()));
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    std::string right = " " + dayrule::RuleKey(rule);
    if (!text.empty())
        right += std::string(kSeparator) + std::string(text);
    else
        right.erase(right.find_last_not_of(' ') + 1);
    return right;
}

// The finding for a line whose key columns begin as a rule's do; none for a right rule line.
std::optional<LineFinding> CheckRule(std::string_view line, dayrule::RuleFault fault) {
    auto withGuess = [&](std::string what) {
        std::string right = GuessRightRule(line);
        if (right == line)
            right.clear();
        return LineFinding{std::move(what), std::move(right)};
    };
    switch (fault) {
        case dayrule::RuleFault::EasterOffset:
            return withGuess(kEasterForm);
        case dayrule::RuleFault::Weekday:
            return withGuess(kWeekdayForm);
        case dayrule::RuleFault::NoSuchDate:
            return LineFinding{std::string(line.substr(kDateColumn, 5)) + kRuleDate, {}};
        case dayrule::RuleFault::LeapDay:
            return LineFinding{kRuleLeapDay, {}};
        case dayrule::RuleFault::Columns:
            return withGuess(kRuleColumns);
        case dayrule::RuleFault::NotARule:
            break;
    }
    // A right rule; only the two blanks before the text are left to check.
    if (line.size() > kSeparatorColumn &&
        line.substr(kSeparatorColumn, kSeparator.size()) != kSeparator)
        return withGuess(kTwoBlanks);
    return std::nullopt;
}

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
    if (dayrule::ReadDayRule(line))
        return CheckRule(line, dayrule::RuleFault::NotARule);
    if (const dayrule::RuleFault fault = dayrule::DiagnoseRule(line);
        fault != dayrule::RuleFault::NotARule)
        return CheckRule(line, fault);
    const std::string_view date = line.substr(kDateColumn, kDateWidth);
    const std::optional<DayMonth> dayMonth = ReadDateKey(date);
    if (!dayMonth || date.size() != kDateWidth) {
        if (std::string rule = GuessRightRule(line); !rule.empty())
            return LineFinding{kRuleOutOfPlace, std::move(rule)};
        return withGuess(kDateOutOfPlace);
    }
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

}  // namespace

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Bytes of a line kept for its check: any line of up to kLineLimit characters, in UTF-8 too. A
// longer line is only counted, so that no line can fill memory.
constexpr std::size_t kHeldLimit = 4 * kLineLimit + 4;

// What the first reading learns about the whole file.
struct FileFacts {
    std::uint64_t end = 0;  // bytes before the first Ctrl-Z
    int ctrlZLine = 0;      // the line of a Ctrl-Z that something readable follows, or 0
    bool readFailed = false;
};

FileFacts LearnFacts(const ReadAt& read, std::size_t chunkSize) {
    FileFacts facts;
    std::vector<char> buffer(chunkSize);
    std::uint64_t offset = 0;
    int lines = 1;
    bool afterCtrlZ = false;
    for (;;) {
        const std::optional<std::size_t> got = read(offset, buffer.data(), buffer.size());
        if (!got) {
            facts.readFailed = true;
            break;
        }
        if (*got == 0)
            break;
        std::string_view chunk(buffer.data(), *got);
        offset += *got;
        if (!afterCtrlZ) {
            const std::size_t ctrlZ = chunk.find(kCtrlZ);
            const std::string_view before = chunk.substr(0, ctrlZ);
            lines += static_cast<int>(std::count(before.begin(), before.end(), '\n'));
            facts.end += before.size();
            if (ctrlZ == std::string_view::npos)
                continue;
            afterCtrlZ = true;
            chunk.remove_prefix(ctrlZ);
        }
        // It matters only when something readable follows it.
        if (chunk.find_first_not_of("\x1A\r\n \t") != std::string_view::npos) {
            facts.ctrlZLine = lines;
            break;
        }
    }
    return facts;
}

// Takes the text of a file byte by byte, as the views do (CRs dropped, a line ends at LF, each
// line in its own encoding), and checks each line as it ends.
class LineChecker {
  public:
    LineChecker(std::size_t file, const FileFacts& facts, const ProblemSink& sink)
        : file_(file), facts_(facts), sink_(sink) {}

    void Feed(std::string_view chunk) {
        for (const char c : chunk) {
            if (c == '\n') {
                EndLine();
                continue;
            }
            started_ = true;
            utf8_.Feed(std::string_view(&c, 1));
            aboveAscii_ = aboveAscii_ || static_cast<unsigned char>(c) >= 0x80;
            if (c == '\r') {
                crPending_ = true;
                continue;
            }
            // A CR the views drop glues what follows to the line before it.
            bareCr_ = bareCr_ || crPending_;
            crPending_ = false;
            textAfterNul_ = textAfterNul_ || (sawNul_ && c != '\0' && c != ' ' && c != '\t');
            sawNul_ = sawNul_ || c == '\0';
            if (held_.size() < kHeldLimit)
                held_ += c;
            // A UTF-8 line is as long as its characters are many.
            ++length_;
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
                ++characters_;
        }
    }

    void Finish() {
        if (started_)
            EndLine();
        if (!toldCtrlZ_ && facts_.ctrlZLine > 0)
            sink_({file_, facts_.ctrlZLine, kCtrlZBeforeEnd, {}});
    }

  private:
    void EndLine() {
        ++number_;
        if (!toldCtrlZ_ && facts_.ctrlZLine > 0 && number_ >= facts_.ctrlZLine) {
            sink_({file_, facts_.ctrlZLine, kCtrlZBeforeEnd, {}});
            toldCtrlZ_ = true;
        }
        const bool utf8 = utf8_.Complete() && utf8_.SawMultiByte();
        if (utf8) {
            length_ = characters_;
            // A byte-order mark is no text of a UTF-8 first line.
            if (number_ == 1 && held_.starts_with(kByteOrderMark)) {
                held_.erase(0, kByteOrderMark.size());
                --length_;
            }
        }
        NoteEncoding(utf8);
        if (std::optional<LineFinding> finding = Check(utf8))
            sink_({file_, number_, std::move(finding->what), std::move(finding->corrected)});
        held_.clear();
        length_ = characters_ = 0;
        utf8_ = {};
        started_ = aboveAscii_ = crPending_ = bareCr_ = sawNul_ = textAfterNul_ = false;
    }

    // Both encodings in one file read right, but other programs show the lines of one of them
    // wrong; the first line that differs from those before it says so, once.
    void NoteEncoding(bool utf8) {
        const bool windows1252 = !utf8 && aboveAscii_;
        if (!utf8 && !windows1252)
            return;
        if (toldMixed_ || (utf8 ? !sawWindows1252_ : !sawUtf8_)) {
            sawUtf8_ = sawUtf8_ || utf8;
            sawWindows1252_ = sawWindows1252_ || windows1252;
            return;
        }
        sink_({file_, number_, utf8 ? kUtf8AmongWindows1252 : kWindows1252AmongUtf8, {}});
        toldMixed_ = true;
    }

    std::optional<LineFinding> Check(bool utf8) {
        if (bareCr_)
            return LineFinding{kBareCarriageReturn, {}};
        if (textAfterNul_)
            return LineFinding{kTextAfterNul, {}};
        if (held_.size() >= kHeldLimit) {
            // Too long whatever it holds; a line of UTF-8 in a Windows-1252 file included.
            return LineFinding{std::to_string(length_) + kTooLong, {}};
        }
        return CheckFields(utf8 ? charset::Utf8To1252(held_) : held_);
    }

    std::size_t file_;
    const FileFacts& facts_;
    const ProblemSink& sink_;
    int number_ = 0;
    bool toldCtrlZ_ = false;
    bool sawUtf8_ = false;
    bool sawWindows1252_ = false;
    bool toldMixed_ = false;

    // The line being read.
    std::string held_;
    std::uint64_t length_ = 0;      // bytes
    std::uint64_t characters_ = 0;  // the same, each UTF-8 sequence as one
    charset::Utf8Validator utf8_;
    bool aboveAscii_ = false;
    bool started_ = false;
    bool crPending_ = false;
    bool bareCr_ = false;
    bool sawNul_ = false;
    bool textAfterNul_ = false;
};

}  // namespace

bool CheckDayFileText(std::size_t file, const ReadAt& read, const ProblemSink& sink,
                      std::size_t chunkSize) {
    chunkSize = std::max<std::size_t>(chunkSize, 1);
    const FileFacts facts = LearnFacts(read, chunkSize);
    if (facts.readFailed)
        return false;
    LineChecker checker(file, facts, sink);
    std::vector<char> buffer(chunkSize);
    std::uint64_t offset = 0;
    while (offset < facts.end) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), facts.end - offset));
        const std::optional<std::size_t> got = read(offset, buffer.data(), want);
        if (!got)
            return false;
        if (*got == 0)
            break;  // the file got shorter meanwhile
        checker.Feed(std::string_view(buffer.data(), *got));
        offset += *got;
    }
    checker.Finish();
    return true;
}

std::vector<DayLineProblem> CheckDayFileBytes(std::size_t file, std::string_view bytes,
                                              std::size_t chunkSize) {
    std::vector<DayLineProblem> found;
    const ReadAt read = [bytes](std::uint64_t offset, char* buffer,
                                std::size_t size) -> std::optional<std::size_t> {
        if (offset >= bytes.size())
            return 0;
        const std::string_view part = bytes.substr(static_cast<std::size_t>(offset), size);
        std::copy(part.begin(), part.end(), buffer);
        return part.size();
    };
    CheckDayFileText(
        file, read, [&](DayLineProblem problem) { found.push_back(std::move(problem)); },
        chunkSize);
    return found;
}

void CheckDayFiles(std::string_view folder, const ProblemSink& sink) {
    for (std::size_t file = 0; file < DayFileTable.size(); ++file) {
        // Only regular files are read, as in the views: a folder or a FIFO under a day file's
        // name holds no lines, and a missing file has nothing to find. One the views cannot
        // read shows nothing, which is worth telling.
        const files::Descriptor fd =
            files::OpenRegularFile(DayFilePath(folder, DayFileTable[file]));
        if (!fd) {
            if (errno == EACCES || errno == EPERM)
                sink({file, 0, kNoPermission, {}});
            else if (errno != ENOENT && errno != ENOTDIR && errno != EINVAL)
                sink({file, 0, kCannotRead, {}});
            continue;
        }
        const ReadAt read = [&fd](std::uint64_t offset, char* buffer,
                                  std::size_t size) -> std::optional<std::size_t> {
            for (;;) {
                const ssize_t n = ::pread(fd.get(), buffer, size, static_cast<off_t>(offset));
                if (n >= 0)
                    return static_cast<std::size_t>(n);
                if (errno != EINTR)
                    return std::nullopt;
            }
        };
        if (!CheckDayFileText(file, read, sink))
            sink({file, 0, kCannotRead, {}});
    }
}

}  // namespace almanac
