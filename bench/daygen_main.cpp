// almiko-daygen FILE MEGABYTES [DAY MONTH WEEKDAY]: writes a generated day file with no entry
// for the given day (by default 29.02., a Thursday), for timing whole-program runs.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/daygen.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 6) {
        std::fprintf(stderr, "usage: almiko-daygen FILE MEGABYTES [DAY MONTH WEEKDAY]\n");
        return 2;
    }
    bench::DayFileRecipe recipe;
    recipe.bytes = static_cast<std::size_t>(std::atof(argv[2]) * 1e6);
    if (argc == 6) {
        recipe.skipDay = std::atoi(argv[3]);
        recipe.skipMonth = std::atoi(argv[4]);
        recipe.skipWeekday = std::atoi(argv[5]);
    }
    if (!bench::WriteDayFile(argv[1], recipe)) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
