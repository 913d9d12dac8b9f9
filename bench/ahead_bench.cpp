// The days ahead against today's view on the sample day files, in-process: `ahead 366` reads the
// files once, so it should cost a few times today's view, not 367 times.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "almanac/calendar.h"
#include "almanac/clock.h"
#include "almanac/daysahead.h"
#include "almanac/daytext.h"

namespace {

const almanac::CalendarDate kToday = {2026, 12, 22, 2};

void TodayView(benchmark::State& state) {
    const almanac::FixedClock clock(kToday, {12, 0, 0});
    std::string out;
    for (auto _ : state) {
        int total = 0;
        almanac::ComposeDayText(clock, ALMIKO_EXAMPLES_DIR, "22.12.", false, true, total, out);
        benchmark::DoNotOptimize(out.data());
    }
}

void DaysAhead(benchmark::State& state) {
    std::vector<almanac::CalendarDate> days{kToday};
    while (static_cast<int>(days.size()) < state.range(0) + 1)
        days.push_back(almanac::NextDay(days.back()));
    for (auto _ : state) {
        const auto views = almanac::ComposeTodayViews(ALMIKO_EXAMPLES_DIR, days);
        benchmark::DoNotOptimize(views.data());
    }
}

BENCHMARK(TodayView)->Unit(benchmark::kMicrosecond);
BENCHMARK(DaysAhead)->Arg(0)->Arg(7)->Arg(366)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
