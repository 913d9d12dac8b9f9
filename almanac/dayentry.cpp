#include "almanac/dayentry.h"

#include "almanac/calendar.h"

namespace almanac {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int Digits(std::string_view text) {
    int n = 0;
    for (char c : text) n = n * 10 + (c - '0');
    return n;
}

int MonthDayOf(std::string_view field) {
    // A blank before a single digit, two digits otherwise.
    const int day = field[2] == ' '                        ? field[3] - '0'
                    : IsDigit(field[2]) && field[2] != '0' ? Digits(field.substr(2))
                                                           : 0;
    return IsDigit(field[3]) && day >= 1 && day <= 31 ? day : 0;
}

}  // namespace

bool IsYearOrKey(std::string_view field) {
    if (field.size() != 4)
        return false;
    if (IsDigit(field[0]) && IsDigit(field[1]) && IsDigit(field[2]) && IsDigit(field[3]))
        return true;
    if (field.starts_with("VVV"))
        return field[3] >= '0' && field[3] <= '6';
    return field.starts_with("KK") && MonthDayOf(field) > 0;
}

DayEntry ReadDayEntry(std::string_view line) {
    DayEntry entry;
    if (line.size() >= 7) {
        const std::string_view date = line.substr(1, 6);
        if (IsDigit(date[0]) && IsDigit(date[1]) && date[2] == '.' && IsDigit(date[3]) &&
            IsDigit(date[4]) && date[5] == '.') {
            entry.day = Digits(date.substr(0, 2));
            entry.month = Digits(date.substr(3, 2));
            entry.dated = IsDateOfSomeYear(entry.day, entry.month);
        }
    }
    if (line.size() >= 11) {
        const std::string_view field = line.substr(7, 4);
        if (IsYearOrKey(field)) {
            if (field.starts_with("VVV"))
                entry.weekday = field[3] - '0';
            else if (field.starts_with("KK"))
                entry.monthDay = MonthDayOf(field);
            else
                entry.year = Digits(field);
        }
    }
    if (line.size() > 13)
        entry.text = line.substr(13);
    return entry;
}

}  // namespace almanac
