#include "almanac/typeddate.h"

#include "charset/charset.h"

namespace almanac {

std::string TypedInput(std::string_view text1252, std::size_t maxChars) {
    return charset::Upper1252Copy(text1252.substr(0, maxChars));
}

int CheckDateChars(std::string_view text) {
    for (char c : text) {
        if (c >= '0' && c <= '9')
            continue;
        return c == '.' || c == ',' ? 0 : 1;
    }
    return 0;
}

int NormalizeDate(std::string& text) {
    if (CheckDateChars(text) != 0)
        return 1;
    std::string work = text;
    if (work.size() > 6 || work.size() < 3) {
        text.clear();
        return 1;
    }
    for (char& c : work) {
        if (c == ',')
            c = '.';
    }
    // A one-digit day gains its leading zero.
    if (work[2] != '.')
        work.insert(0, "0");
    // A one-digit month: "dd.m" or "dd.m." becomes "dd.0m.". Position 4 is looked at only where
    // the text reaches it; a three-character text such as "12." ends before it and stays as it
    // is, which selects no dated line either way.
    if (work.size() >= 4 && (work.size() == 4 || work[4] == '.')) {
        std::string month = "xx.00.";
        month.replace(0, 3, work, 0, 3);
        month[4] = work[3];
        work = month;
    }
    if (work.back() != '.')
        work += '.';
    text = work;
    return 0;
}

}  // namespace almanac
