// Prints Easter Sunday of every year the rules take, one "YEAR-MM-DD" a line, for
// easter_check.py to hold against an independent computation.
#include <cstdio>

#include "almanac/dayrule.h"

int main() {
    using namespace almanac::dayrule;
    for (int year = kFirstEasterYear; year <= kLastEasterYear; ++year) {
        const almanac::dayline::DayMonth easter = EasterSunday(year);
        std::printf("%04d-%02d-%02d\n", year, easter.month, easter.day);
    }
    return 0;
}
