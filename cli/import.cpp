// import: birthdays from a contacts file, all-day events from a calendar file, as day-file lines.
// The file is read (calendar/import_parse.h), the lines each day file takes are planned, then
// appended: each to the end of its day file (before a closing Ctrl-Z) in that file's own
// encoding and line ends, all of a file's new lines in one write that is taken back whole when
// it cannot be completed; a line the file already holds is not added again, and nothing already
// in the file is ever changed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "almanac/dayfiles.h"
#include "almanac/dayfolder.h"
#include "almanac/dayline.h"
#include "calendar/import_parse.h"
#include "charset/charset.h"
#include "cli/cli.h"
#include "cli/commands.h"
#include "files/descriptor.h"
#include "files/folders.h"
#include "files/read.h"
#include "options/options.h"
#include "system/failure_report.h"

namespace cli {
namespace {

constexpr std::string_view kProgram = "almiko-cli import: ";
// UTF-8, as every usage error.
constexpr std::string_view kUnknownFile = "--to: päivätiedosto on NIM, HIS, SYN, MUI, SAN tai JUH, ei ";
constexpr std::string_view kNothingNew = "ei lisättävää: päivätiedostoissa on jo jokainen rivi\n";
constexpr std::string_view kNothingToTake =
    "ei lisättävää: tiedostossa ei ole päivätiedostoon sopivaa riviä\n";

// A day file is read whole to find its line ends and the lines it holds.
constexpr std::size_t kMaxDayFileBytes = std::size_t{256} << 20;

std::string Quoted(std::string_view text) {
    return "\"" + options::ArgumentForMessage(text) + "\"";
}

// How a day file writes its lines: its encoding (UTF-8 when it already holds UTF-8 text, or holds
// nothing but ASCII; else Windows-1252) and its line end (its first one; LF when it has none).
struct DayFileShape {
    bool utf8 = true;
    std::string lineEnd = "\n";
    bool endsOpen = false;  // the last line has no line end yet
};

DayFileShape ShapeOf(std::string_view content) {
    DayFileShape shape;
    charset::Utf8Validator validator;
    validator.Feed(content);
    shape.utf8 = validator.Complete();
    const std::size_t lf = content.find('\n');
    if (lf != std::string_view::npos && lf > 0 && content[lf - 1] == '\r')
        shape.lineEnd = "\r\n";
    shape.endsOpen = !content.empty() && content.back() != '\n';
    return shape;
}

// The UTF-8 text in Windows-1252; false when it holds a character the code page lacks.
bool In1252(std::string_view utf8, std::string& text) {
    return charset::Utf8To1252Exactly(utf8, text);
}

// What a dated line is known by when its year is set aside: its date and its text.
std::optional<std::string> DayAndText(std::string_view line) {
    using namespace almanac::dayline;
    if (line.size() < kTextColumn || !ReadDateKey(line.substr(kDateColumn)))
        return std::nullopt;
    const std::string_view year = line.substr(kYearColumn, kYearWidth);
    for (char c : year) {
        if (!IsDigit(c))
            return std::nullopt;
    }
    return std::string(line.substr(kDateColumn, kDateWidth)) + '\n' +
           std::string(line.substr(kTextColumn));
}

// The lines a day file holds: as they stand, and its dated ones by day and text.
struct Present {
    std::set<std::string> lines;
    std::map<std::string, std::string> dated;

    void Add(std::string line) {
        if (std::optional<std::string> key = DayAndText(line))
            dated.emplace(std::move(*key), line);
        lines.insert(std::move(line));
    }
};

Present LinesOf(std::string_view content) {
    Present present;
    while (!content.empty()) {
        const std::size_t end = content.find('\n');
        std::string line(content.substr(0, end));
        std::erase(line, '\r');
        present.Add(std::move(line));
        content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
    }
    return present;
}

// The names of a name-day text: "Aino, Aini" holds two.
std::vector<std::string> NamesOf(std::string_view text) {
    std::vector<std::string> names;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        std::string_view name = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        name.remove_prefix(std::min(name.size(), name.find_first_not_of(' ')));
        name = name.substr(0, name.find_last_not_of(' ') + 1);
        if (!name.empty())
            names.emplace_back(name);
    }
    return names;
}

// A name-day file holds one line for each day, with the day's names, and no year: the events of
// one day (a calendar may give each name an event of its own) become one line, without the names
// the file already has on that day. content is the file's text, utf8 its encoding.
std::vector<calendar::ImportEntry> OneLinePerNameDay(
    const std::vector<calendar::ImportEntry>& entries, std::string_view content, bool utf8) {
    using namespace almanac::dayline;
    std::map<std::string, std::set<std::string>> known;  // by dd.mm., in UTF-8
    for (std::string_view rest = content; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        std::string line(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        std::erase(line, '\r');
        if (line.size() < kTextColumn || !ReadDateKey(std::string_view(line).substr(kDateColumn)))
            continue;
        const std::string text = line.substr(kTextColumn);
        for (std::string& name : NamesOf(utf8 ? text : charset::Utf8From1252(text)))
            known[line.substr(kDateColumn, kDateWidth)].insert(std::move(name));
    }
    std::vector<calendar::ImportEntry> days;
    for (const calendar::ImportEntry& entry : entries) {
        if (entry.date == kNoDate) {
            days.push_back(entry);
            continue;
        }
        std::set<std::string>& names = known[entry.date];
        std::string added;
        for (std::string& name : NamesOf(entry.text)) {
            if (names.insert(name).second)
                added += (added.empty() ? "" : ", ") + name;
        }
        if (added.empty())
            continue;
        const auto day = std::find_if(days.begin(), days.end(),
                                      [&](const auto& other) { return other.date == entry.date; });
        if (day != days.end())
            day->text += ", " + added;
        else
            days.push_back({entry.file, entry.date, std::string(kNoYear), added});
    }
    return days;
}

// The new lines of one day file, and where they go.
struct Addition {
    const almanac::DayFile* file = nullptr;
    std::string path;
    files::Descriptor fd;  // the day file as read; none when it is not there yet
    std::size_t oldSize = 0;
    std::size_t at = 0;  // where the block goes: the end, or a closing Ctrl-Z
    std::string block;
    int added = 0;
};

// Opens a day file for writing (a link only as the settings file follows one) and reads it; false
// with the message written when it cannot be. A file that is not there reads as empty.
bool ReadDayFile(const Context& context, const char* name, const std::string& path,
                 files::UsersFile& day, std::string& content) {
    day = files::OpenUsersFile(path, O_RDWR);
    // A file this user may not write is still read, to say what a dry run would add.
    if (day.state == files::UsersFile::State::kUnusable && errno == EACCES)
        day = files::OpenUsersFile(path, O_RDONLY);
    if (day.state == files::UsersFile::State::kUnusable) {
        const bool refusedLink = errno == EPERM || errno == ENOENT;
        context.err << kProgram << name << ": "
                    << (refusedLink ? "linkki, jota ei seurata (vain oman tiedoston kotikansiossa)"
                                    : platform::SystemErrorText(errno))
                    << "; mitään ei lisätty\n";
        return false;
    }
    if (day.state == files::UsersFile::State::kMissing)
        return true;
    std::optional<files::FileStart> start = files::ReadStart(day.fd.get(), kMaxDayFileBytes);
    if (!start || start->cut) {
        context.err << kProgram << name << ": " << platform::SystemErrorText(start ? EFBIG : errno)
                    << "; mitään ei lisätty\n";
        return false;
    }
    content = std::move(start->bytes);
    return true;
}

// The lines of found that go to the day file, checked against what it holds; false with the
// message written when the file cannot take them.
bool PlanFile(const Context& context, const calendar::ImportFound& found, almanac::DayFileKind kind,
              const std::optional<almanac::DayFileKind>& chosen, Addition& addition) {
    const char* name = addition.file->fileName;
    const bool dryRun = context.line.Has("--dry-run");
    const auto goesHere = [&](const calendar::ImportEntry& entry) {
        return chosen ? *chosen == kind : entry.file == kind;
    };
    // A day file that nothing goes to is not even opened.
    if (std::none_of(found.entries.begin(), found.entries.end(), goesHere))
        return true;
    files::UsersFile day;
    std::string content;
    if (!ReadDayFile(context, name, addition.path, day, content))
        return false;
    addition.oldSize = content.size();
    // The first Ctrl-Z ends a day file: new lines go before it, and a file with text after it
    // (which no view shows) takes none.
    const std::size_t ctrlZ = content.find('\x1A');
    const std::string_view text = std::string_view(content).substr(0, ctrlZ);
    addition.at = text.size();
    DayFileShape shape = ShapeOf(content);
    shape.endsOpen = !text.empty() && text.back() != '\n';
    Present present = LinesOf(text);
    std::vector<calendar::ImportEntry> entries;
    std::copy_if(found.entries.begin(), found.entries.end(), std::back_inserter(entries), goesHere);
    if (kind == almanac::DayFileKind::NameDays)
        entries = OneLinePerNameDay(entries, text, shape.utf8);
    for (const calendar::ImportEntry& entry : entries) {
        const std::string line = calendar::DayLineOf(entry);
        std::string bytes = line;
        if (!shape.utf8 && !In1252(line, bytes)) {
            context.err << kProgram << "ohitettiin " << Quoted(line) << ": " << name
                        << " on Windows-1252-tiedosto, eikä siinä ole kaikkia rivin merkkejä\n";
            continue;
        }
        if (bytes.size() > almanac::dayline::kLineLimit) {
            context.err << kProgram << "ohitettiin " << Quoted(line.substr(0, 40))
                        << "…: rivi on yli " << almanac::dayline::kLineLimit << " merkkiä\n";
            continue;
        }
        if (present.lines.contains(bytes))
            continue;  // already there, or twice in this import
        // A birthday whose year was corrected since is the same person's line.
        if (const std::optional<std::string> key = DayAndText(bytes)) {
            const auto same = present.dated.find(*key);
            if (same != present.dated.end()) {
                context.err << kProgram << "ohitettiin " << Quoted(line) << ": " << name
                            << " on jo rivinä " << Quoted(same->second) << '\n';
                continue;
            }
        }
        present.Add(bytes);
        addition.block += bytes + shape.lineEnd;
        ++addition.added;
        if (dryRun)
            context.out << name << ": " << options::ArgumentForMessage(line) << '\n';
    }
    if (addition.block.empty())
        return true;
    // A file made read-only is kept so, even for a user whom the system would let write.
    if (day.fd && (day.info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        context.err << kProgram << name << " on kirjoitussuojattu; mitään ei lisätty\n";
        return false;
    }
    if (ctrlZ != std::string::npos &&
        content.find_first_not_of("\r\n", ctrlZ + 1) != std::string::npos) {
        context.err << kProgram << name
                    << ": tiedostossa on tekstiä Ctrl-Z:n jälkeen, eikä sitä näytetä; mitään ei "
                       "lisätty\n";
        return false;
    }
    if (shape.endsOpen)
        addition.block.insert(0, shape.lineEnd);
    // What followed the text (a Ctrl-Z and line ends) goes after the new lines again.
    addition.block += content.substr(addition.at);
    addition.fd = std::move(day.fd);
    return true;
}

// Writes all of data at offset; the bytes written, which are fewer on a failure.
std::size_t WriteAt(int fd, std::string_view data, std::size_t offset) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t written =
            pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        done += static_cast<std::size_t>(written);
    }
    return done;
}

enum class Appended { kDone, kFailed, kPartLeft };

// Puts the block in place, all of it or nothing: a write that a full disk (or anything) stops
// is cut back to the file's old bytes, as the settings writer does. A file made here is removed
// again.
Appended Append(Addition& addition, int& error) {
    bool made = false;
    if (!addition.fd) {
        addition.fd = files::Descriptor(
            open(addition.path.c_str(),
                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666));
        if (!addition.fd) {
            error = errno;
            return Appended::kFailed;
        }
        made = true;
    }
    const int fd = addition.fd.get();
    struct stat now {};
    if (fstat(fd, &now) != 0) {
        error = errno;
        return Appended::kFailed;
    }
    // Another program wrote the file since it was read: its bytes are not taken back here.
    if (static_cast<std::size_t>(now.st_size) != addition.oldSize) {
        error = EAGAIN;
        return Appended::kFailed;
    }
    if (WriteAt(fd, addition.block, addition.at) == addition.block.size() && fsync(fd) == 0) {
        // Synced, the lines are in the file whatever closing it says.
        addition.fd.Reset();
        return Appended::kDone;
    }
    error = errno;
    if (made) {
        unlink(addition.path.c_str());
        return Appended::kFailed;
    }
    // The old bytes after the insertion point (a Ctrl-Z and line ends) take no new room.
    const std::string_view tail =
        std::string_view(addition.block)
            .substr(addition.block.size() - (addition.oldSize - addition.at));
    const bool restored = WriteAt(fd, tail, addition.at) == tail.size() &&
                          ftruncate(fd, static_cast<off_t>(addition.oldSize)) == 0 &&
                          fsync(fd) == 0;
    return restored ? Appended::kFailed : Appended::kPartLeft;
}

}  // namespace

int Import(const Context& context, std::span<const std::string> operands) {
    const std::string& fileName = operands[0];
    const bool dryRun = context.line.Has("--dry-run");
    std::optional<almanac::DayFileKind> chosen;
    if (context.line.Has("--to")) {
        const std::string to = context.line.Value("--to");
        const std::optional<std::size_t> index = almanac::FindDayFile(to);
        if (!index)
            return UsageError(context, std::string(kUnknownFile) + options::ArgumentForMessage(to));
        chosen = static_cast<almanac::DayFileKind>(*index);
    }

    // Parse.
    std::optional<files::FileStart> input =
        files::ReadRegularFile(fileName, calendar::kMaxImportBytes);
    if (!input || input->cut) {
        const int error = input ? EFBIG : errno;
        // The files library tells a folder or a device by EINVAL, which says nothing to a user.
        context.err << kProgram << options::ArgumentForMessage(fileName) << ": "
                    << (error == EINVAL ? "ei ole tavallinen tiedosto"
                                        : platform::SystemErrorText(error))
                    << '\n';
        return kFailed;
    }
    const std::optional<calendar::ImportFound> found =
        calendar::ReadImportFile(std::move(input->bytes));
    if (!found) {
        context.err << kProgram << options::ArgumentForMessage(fileName)
                    << ": ei vCard- eikä iCalendar-tiedosto\n";
        return kRefused;
    }
    for (const std::string& skipped : found->skipped)
        context.err << kProgram << "ohitettiin " << skipped << '\n';
    if (found->withoutBirthday > 0) {
        context.err << kProgram << found->withoutBirthday
                    << " yhteystiedolla ei ole syntymäpäivää\n";
    }

    // Plan: every file's lines are made and checked before the first is written, so that a file
    // that cannot take them leaves the other as it was too.
    std::vector<Addition> additions;
    for (std::size_t index = 0; index < almanac::DayFileTable.size(); ++index) {
        const auto kind = static_cast<almanac::DayFileKind>(index);
        Addition addition;
        addition.file = &almanac::DayFileTable[index];
        addition.path = almanac::DayFilePath(context.folder, *addition.file);
        if (!PlanFile(context, *found, kind, chosen, addition))
            return kFailed;
        if (!addition.block.empty())
            additions.push_back(std::move(addition));
    }
    if (additions.empty())
        context.out << (found->entries.empty() ? kNothingToTake : kNothingNew);
    if (dryRun || additions.empty())
        return kSuccess;

    // Append. The user's own folder is made on the first start of the desktop program; an
    // import may come first.
    if (!context.folder.empty() && !files::MakePrivateFolder(context.folder)) {
        context.err << kProgram << options::ArgumentForMessage(context.folder)
                    << ": kansiota ei voitu tehdä (" << platform::SystemErrorText(errno)
                    << "); mitään ei lisätty\n";
        return kFailed;
    }
    for (Addition& addition : additions) {
        int error = 0;
        const Appended appended = Append(addition, error);
        if (appended != Appended::kDone) {
            context.err << kProgram << addition.file->fileName
                        << ": tiedostoon ei voitu kirjoittaa ("
                        << (error == EAGAIN ? "se muuttui kesken tuonnin"
                                            : platform::SystemErrorText(error))
                        << (appended == Appended::kPartLeft ? "), ja osa sen riveistä jäi siihen\n"
                                                            : "); sen rivejä ei lisätty\n");
            return kFailed;
        }
        context.out << addition.file->fileName << ": lisättiin " << addition.added
                    << (addition.added == 1 ? " rivi" : " riviä") << '\n';
    }
    return kSuccess;
}

}  // namespace cli
