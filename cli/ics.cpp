// Calendar export: every entry of the day files as iCalendar events, written as they are made.
// Without a year, yearly, weekly and monthly entries are open repeats from this year on (a yearly
// entry from its own year); with one, the events of that year alone.
#include <cerrno>
#include <charconv>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

#include "almanac/dayentry.h"
#include "almanac/dayfiles.h"
#include "almanac/dayfolder.h"
#include "almanac/dayline.h"
#include "almanac/dayscan.h"
#include "almanac/daytext.h"
#include "almanac/shipped_lines.h"
#include "calendar/calendar_event.h"
#include "calendar/ics_export.h"
#include "charset/literal.h"
#include "cli/cli.h"
#include "cli/commands.h"
#include "files/read.h"
#include "options/options.h"
#include "system/data_folders.h"

namespace cli {
namespace {

// UTF-8, as every usage error.
constexpr std::string_view kUnknownFile =
    "--files: päivätiedosto on NIM, HIS, SYN, MUI, SAN tai JUH, ei ";
constexpr std::string_view kEmptyName = "tyhjä nimi";
constexpr std::string_view kBadYear = "Vuoden pitää olla luku 1583–2999.\n"_ansi;
constexpr std::string_view kNotThisYear = " ei ole vuonna "_ansi;
constexpr std::string_view kTooLate = "vuosi on kalenterin viimeisen vuoden 2999 jälkeen"_ansi;
constexpr std::string_view kNoDay =
    "rivillä ei ole päiväystä eikä viikko- tai kuukausiavainta (katso almiko-cli check)"_ansi;
constexpr std::string_view kLeftOut = "; merkintä jätettiin pois\n"_ansi;
constexpr std::string_view kLongLine =
    "rivillä on yli 1023 merkkiä; vain niistä ensimmäiset luettiin\n"_ansi;
constexpr std::string_view kMoreLeftOut = ": samasta syystä jätettiin pois vielä "_ansi;
constexpr std::string_view kEntries = " merkintää\n"_ansi;
constexpr std::string_view kUnreadable =
    "päivätiedostoa ei voitu lukea, joten sen merkinnät jätettiin pois"_ansi;
constexpr std::string_view kMoreLong = ": vielä "_ansi;
constexpr std::string_view kLongLines =
    " riviä, joilla on yli 1023 merkkiä; niistäkin luettiin vain ensimmäiset\n"_ansi;

// Notes of one cause beyond these are only counted, and the count is told at the file's end.
constexpr int kNotesPerCause = 3;

// The notes about the lines of one day file on standard error.
class Notes {
  public:
    Notes(const Context& context, std::size_t file) : context_(context), file_(file) {}
    Notes(const Notes&) = delete;
    Notes& operator=(const Notes&) = delete;

    ~Notes() {
        for (const int count : counts_) {
            if (count > kNotesPerCause)
                Write(std::string(kMoreLeftOut) + std::to_string(count - kNotesPerCause) +
                      std::string(kEntries));
        }
        if (longLines_ > kNotesPerCause)
            Write(std::string(kMoreLong) + std::to_string(longLines_ - kNotesPerCause) +
                  std::string(kLongLines));
    }

    // what tells the cause of the line's note; once there have been a few, only the count.
    void Add(calendar::LeftOut cause, int line, const std::string& what) {
        if (++counts_[static_cast<std::size_t>(cause)] <= kNotesPerCause)
            Write(":" + std::to_string(line) + ": " + what + std::string(kLeftOut));
    }

    void LongLine(int line) {
        if (++longLines_ <= kNotesPerCause)
            Write(":" + std::to_string(line) + ": " + std::string(kLongLine));
    }

  private:
    void Write(const std::string& text1252) {
        context_.err << TerminalText(almanac::DayFileTable[file_].fileName + text1252);
    }

    const Context& context_;
    std::size_t file_;
    int counts_[3] = {};
    int longLines_ = 0;
};

// Turns the lines of one day file into events and writes each as soon as it is made.
class FileExport final : public almanac::SelectedLineSink {
  public:
    FileExport(const Context& context, std::size_t file, const calendar::IcsExport& exporter,
               const calendar::Span& span, const almanac::ShippedLines& shipped)
        : context_(context),
          file_(file),
          exporter_(exporter),
          span_(span),
          shipped_(shipped),
          notes_(context, file) {}

    bool SelectedLine(std::string_view line, int countedLength) override {
        const int number = line_;
        const bool continued = continued_;
        // A piece that ended with its LF counts it; the next piece is then a new line. One that
        // did not is followed by the rest of its line.
        const bool endsLine = static_cast<std::size_t>(countedLength) > line.size();
        continued_ = !endsLine;
        if (endsLine)
            ++line_;
        if (continued) {
            // The rest of a long line is no entry of its own: the line is told once.
            if (!line.empty() && !toldLong_)
                notes_.LongLine(number);
            toldLong_ = toldLong_ || !line.empty();
            if (endsLine)
                toldLong_ = false;
            return true;
        }
        if (line.find_first_not_of(" \t") == std::string_view::npos)
            return true;
        // The same line written twice is two entries: each copy is told apart by its place
        // among the copies, which lines added or removed elsewhere do not change.
        const calendar::Entry entry{file_, line, copies_.Next(line)};
        // The almanac's own lines are left out; the copies are counted over every line, so that
        // a user's line has the same UID either way.
        if (shipped_.Holds(line))
            return true;
        events_.clear();
        const std::vector<calendar::LeftOut> leftOut = exporter_.AppendEvents(entry, events_);
        context_.out << events_;
        for (const calendar::LeftOut cause : leftOut) notes_.Add(cause, number, Why(cause, line));
        return true;
    }

  private:
    std::string Why(calendar::LeftOut cause, std::string_view line) const {
        switch (cause) {
            case calendar::LeftOut::NotInYear: {
                const almanac::DayEntry entry = almanac::ReadDayEntry(line);
                return almanac::dayline::DateKey(entry.day, entry.month) +
                       std::string(kNotThisYear) + std::to_string(span_.firstYear);
            }
            case calendar::LeftOut::YearTooLate:
                return std::string(kTooLate);
            case calendar::LeftOut::NoDay:
                break;
        }
        return std::string(kNoDay);
    }

    const Context& context_;
    std::size_t file_;
    const calendar::IcsExport& exporter_;
    const calendar::Span& span_;
    const almanac::ShippedLines& shipped_;
    Notes notes_;
    std::string events_;
    calendar::CopyCounter copies_;
    int line_ = 1;
    bool continued_ = false;
    bool toldLong_ = false;
};

bool ParseYear(std::string_view text, int& year) {
    if (text.size() != 4)
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), year);
    return error == std::errc() && end == text.data() + text.size() &&
           year >= calendar::kFirstYear && year <= calendar::kLastYear;
}

}  // namespace

int Ics(const Context& context, std::span<const std::string> operands) {
    std::vector<std::size_t> files(std::begin(almanac::kEveryDayFile),
                                   std::end(almanac::kEveryDayFile));
    // Files chosen for a calendar of one's own take the user's own lines of the almanac files,
    // not the almanac's, unless asked for all.
    const std::string samples = context.line.Has("--files") && !context.line.Has("--with-almanac")
                                    ? platform::SampleFolder()
                                    : std::string();
    if (context.line.Has("--files")) {
        std::string unknown;
        auto chosen = almanac::ParseDayFileList(context.line.Value("--files"), &unknown);
        if (!chosen)
            return UsageError(
                context, std::string(kUnknownFile) + (unknown.empty()
                                                          ? std::string(kEmptyName)
                                                          : options::ArgumentForMessage(unknown)));
        files = std::move(*chosen);
    }

    calendar::Span span{context.clock.Today().year, !operands.empty()};
    if ((span.oneYear && !ParseYear(operands[0], span.firstYear)) ||
        span.firstYear < calendar::kFirstYear || span.firstYear > calendar::kLastYear) {
        context.err << TerminalText(kBadYear);
        return kRefused;
    }

    // The calendar's own lines come first, the events as they are made, then its end.
    const calendar::IcsExport exporter(span, std::time(nullptr));
    context.out << exporter.Head();
    const std::string_view everyLine[] = {std::string_view()};
    for (const std::size_t file : files) {
        const almanac::ShippedLines shipped =
            almanac::ShippedLines::Read(samples, almanac::DayFileTable[file]);
        FileExport sink(context, file, exporter, span, shipped);
        const std::string path = almanac::DayFilePath(context.folder, almanac::DayFileTable[file]);
        // A file that is there but may not be read: none of its entries is in the export.
        if (almanac::ScanDayFile(path.c_str(), everyLine, sink) == almanac::ScanOutcome::Missing &&
            !files::OpenRegularFile(path) && (errno == EACCES || errno == EPERM))
            ReportFailure(context, kUnreadable, path, errno);
    }
    context.out << calendar::kCalendarEnd;
    return kSuccess;
}

}  // namespace cli
