#include "almanac/dayfiles.h"

#include "charset/literal.h"

namespace almanac {

const std::array<DayFile, 5> DayFileTable = {{
    {"ALMIKO.NIM", "NIMIPÄIVÄÄNSÄ VIETTÄÄ:"_ansi, "Nimipäivät"_ansi, false},
    {"ALMIKO.HIS", "TAPAHTUNUT HISTORIASSA:", "Historia", false},
    {"ALMIKO.SYN", "SYNTYMÄPÄIVÄT:"_ansi, "Syntymäpäivät"_ansi, false},
    {"ALMIKO.MUI", "MUISTA:", "Muista", true},
    {"ALMIKO.SAN", "PÄIVÄN SANA:"_ansi, "Päivän sana"_ansi, false},
}};

std::string EditorArgument(const DayFile& file) {
    return std::string(" ") + file.fileName;
}

namespace {

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto upper = [](char c) {
            return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        };
        if (upper(a[i]) != upper(b[i]))
            return false;
    }
    return true;
}

}  // namespace

std::optional<std::size_t> FindDayFile(std::string_view name) {
    for (std::size_t i = 0; i < DayFileTable.size(); ++i) {
        const std::string_view fileName = DayFileTable[i].fileName;
        const std::string_view extension = fileName.substr(fileName.find('.') + 1);
        if (SameLetters(name, fileName) || SameLetters(name, extension))
            return i;
    }
    return std::nullopt;
}

}  // namespace almanac
