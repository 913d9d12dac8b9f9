/*
 * Holds the table of day files and turns names typed by a user into indexes of it.
 * ParseDayFileList splits its list at the commas, resolves each name with FindDayFile and then
 * puts the chosen files in view order.
 */
#include "almanac/dayfiles.h"

#include "charset/ascii.h"
#include "charset/literal.h"

namespace almanac {

// DayFileKind and kEveryDayFile hold positions in this table, so a row that moves must move there
// too.
const std::array<DayFile, 6> DayFileTable = {{
    {"ALMIKO.NIM", "NIMIPÄIVÄÄNSÄ VIETTÄÄ:"_ansi, "Nimipäivät"_ansi, false},
    {"ALMIKO.HIS", "TAPAHTUNUT HISTORIASSA:", "Historia", false},
    {"ALMIKO.SYN", "SYNTYMÄPÄIVÄT:"_ansi, "Syntymäpäivät"_ansi, false},
    {"ALMIKO.MUI", "MUISTA:", "Muista", true},
    {"ALMIKO.SAN", "PÄIVÄN SANA:"_ansi, "Päivän sana"_ansi, false},
    {"ALMIKO.JUH", "JUHLA- JA LIPUTUSPÄIVÄT:"_ansi, "Juhlapäivät"_ansi, false},
}};

// A file without a place in kEveryDayFile would never come out of ParseDayFileList.
static_assert(kEveryDayFile.size() == DayFileTable.size());

std::string EditorArgument(const DayFile& file) {
    return std::string(" ") + file.fileName;
}

namespace {}  // namespace

std::optional<std::size_t> FindDayFile(std::string_view name) {
    for (std::size_t i = 0; i < DayFileTable.size(); ++i) {
        const std::string_view fileName = DayFileTable[i].fileName;
        const std::string_view extension = fileName.substr(fileName.find('.') + 1);
        if (charset::SameIgnoringAsciiCase(name, fileName) ||
            charset::SameIgnoringAsciiCase(name, extension))
            return i;
    }
    return std::nullopt;
}

std::optional<std::vector<std::size_t>> ParseDayFileList(std::string_view list,
                                                         std::string* unknown) {
    std::array<bool, DayFileTable.size()> chosen{};
    bool any = false;
    for (;;) {
        const std::size_t comma = list.find(',');
        // Without a comma this takes the whole rest. An empty list, or a comma at the end, gives
        // an empty name, which matches no file.
        const std::string_view name = list.substr(0, comma);
        const std::optional<std::size_t> file = FindDayFile(name);
        if (!file) {
            if (unknown != nullptr)
                *unknown = name;
            return std::nullopt;
        }
        chosen[*file] = any = true;
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    std::vector<std::size_t> files;
    // Walking kEveryDayFile gives the order and drops repeats: "MUI,SYN,mui" becomes 2, 3.
    for (const std::size_t file : kEveryDayFile)
        if (chosen[file])
            files.push_back(file);
    return any ? std::optional(std::move(files)) : std::nullopt;
}

}  // namespace almanac
