// Benchmarks of the composer and of the day-file scan on each of its paths: the example day
// files when they are there, and generated files of 1 MB and 100 MB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "almanac/clock.h"
#include "almanac/dayscan.h"
#include "almanac/dayscan_paths.h"
#include "almanac/daytext.h"
#include "bench/daygen.h"

namespace {

namespace fs = std::filesystem;
using almanac::dayscan::ScanPath;

// 29 February 2024, a Thursday: the day the generated files leave out.
const almanac::FixedClock kClock({2024, 2, 29, 4}, {12, 0, 0});

// Counts the selected lines; with a cap, stops once they hold that many characters, as the
// composer stops at the view's 8000.
class CountingSink : public almanac::SelectedLineSink {
  public:
    explicit CountingSink(long cap = 0) : cap_(cap) {}
    bool SelectedLine(std::string_view, int countedLength) override {
        ++lines;
        characters += countedLength;
        return cap_ == 0 || characters < cap_;
    }
    long lines = 0;
    long characters = 0;

  private:
    long cap_;
};

std::uintmax_t DayFileBytes(const fs::path& dir) {
    std::uintmax_t total = 0;
    for (const char* name :
         {"ALMIKO.NIM", "ALMIKO.HIS", "ALMIKO.SYN", "ALMIKO.MUI", "ALMIKO.SAN"}) {
        std::error_code error;
        const auto size = fs::file_size(dir / name, error);
        if (!error)
            total += size;
    }
    return total;
}

void Compose(benchmark::State& state, const fs::path& dir, const std::string& key, bool search,
             bool periodic) {
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    std::string out;
    for (auto _ : state) {
        int total = 0;
        almanac::ComposeDayText(kClock, "", key, search, periodic, total, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * DayFileBytes(dir)));
    fs::current_path(before);
}

void Scan(benchmark::State& state, const fs::path& file, ScanPath path,
          std::vector<std::string_view> keys, std::size_t chunkSize, long cap) {
    almanac::dayscan::ScanTuning tuning;
    tuning.path = path;
    if (chunkSize != 0)
        tuning.chunkSize = chunkSize;
    long lines = 0;
    for (auto _ : state) {
        CountingSink sink(cap);
        almanac::dayscan::ScanDayFileTuned(file.c_str(), keys, sink, tuning);
        lines = sink.lines;
    }
    state.counters["lines"] = static_cast<double>(lines);
    if (cap == 0)
        state.SetBytesProcessed(
            static_cast<std::int64_t>(state.iterations() * fs::file_size(file)));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    char pattern[] = "/tmp/almiko-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    const fs::path work = pattern;
    const fs::path examples = ALMIKO_EXAMPLES_DIR;
    if (DayFileBytes(examples) > 0) {
        benchmark::RegisterBenchmark("compose/examples/today", Compose, examples, "29.02.", false,
                                     true);
        benchmark::RegisterBenchmark("compose/examples/search", Compose, examples, "JOULU", true,
                                     false);
    }
    for (const auto& [label, bytes] :
         {std::pair{"1MB", 1'000'000}, std::pair{"100MB", 100'000'000}}) {
        const fs::path dir = work / label;
        fs::create_directory(dir);
        bench::DayFileRecipe recipe;
        recipe.bytes = static_cast<std::size_t>(bytes);
        if (!bench::WriteDayFile(dir / "ALMIKO.HIS", recipe))
            return 1;
        const std::string name = std::string("compose/") + label;
        benchmark::RegisterBenchmark((name + "/today").c_str(), Compose, dir, "29.02.", false,
                                     true);
        benchmark::RegisterBenchmark((name + "/search").c_str(), Compose, dir, "ZEPPELIN", true,
                                     false);
        benchmark::RegisterBenchmark((name + "/search-non-ascii").c_str(), Compose, dir,
                                     "\xC4\xC4NESTYS", true, false);
        // A common word fills the view's 8000 characters within the first few kilobytes.
        benchmark::RegisterBenchmark((name + "/capped-search").c_str(), Compose, dir, "SOTA", true,
                                     false);
    }
    // A file without a single line feed: one line of 100 MB, in pieces of 1023 characters.
    const fs::path noLineFeed = work / "no-line-feed";
    fs::create_directory(noLineFeed);
    {
        bench::DayFileRecipe recipe;
        recipe.bytes = 100'000'000;
        recipe.lineFeeds = false;
        if (!bench::WriteDayFile(noLineFeed / "ALMIKO.HIS", recipe))
            return 1;
        benchmark::RegisterBenchmark("compose/no-line-feed-100MB/search", Compose, noLineFeed,
                                     "ZEPPELIN", true, false);
    }
    // The same lines in UTF-8, as the first start now writes them.
    const fs::path utf8 = work / "utf-8-100MB";
    fs::create_directory(utf8);
    {
        bench::DayFileRecipe recipe;
        recipe.bytes = 100'000'000;
        recipe.utf8 = true;
        if (!bench::WriteDayFile(utf8 / "ALMIKO.HIS", recipe))
            return 1;
        benchmark::RegisterBenchmark("compose/utf-8-100MB/today", Compose, utf8, "29.02.", false,
                                     true);
        benchmark::RegisterBenchmark("compose/utf-8-100MB/search", Compose, utf8, "ZEPPELIN", true,
                                     false);
        benchmark::RegisterBenchmark("compose/utf-8-100MB/search-non-ascii", Compose, utf8,
                                     "\xC4\xC4NESTYS", true, false);
    }
    const fs::path big = work / "100MB" / "ALMIKO.HIS";
    for (ScanPath path :
         {ScanPath::Plain, ScanPath::Portable, ScanPath::Sse2, ScanPath::Avx2, ScanPath::Avx512}) {
        if (!almanac::dayscan::PathAvailable(path))
            continue;
        const std::string name = std::string("scan/100MB/") + almanac::dayscan::PathName(path);
        benchmark::RegisterBenchmark((name + "/today").c_str(), Scan, big, path,
                                     std::vector<std::string_view>{"29.02.", "VVV4", "KK29"}, 0, 0);
        // Today's keys with the keys of the day's rules, as the composer gives them on
        // 29.2.2024: the weekday rules' entry, and Easter's within 63 days of it.
        benchmark::RegisterBenchmark(
            (name + "/today-weekday-rules").c_str(), Scan, big, path,
            std::vector<std::string_view>{"29.02.", "VVV4", "KK29", ">TO", "<TO"}, 0, 0);
        benchmark::RegisterBenchmark(
            (name + "/today-rules").c_str(), Scan, big, path,
            std::vector<std::string_view>{"29.02.", "VVV4", "KK29", ">TO", "<TO", "PAAS-31"}, 0, 0);
        benchmark::RegisterBenchmark((name + "/search").c_str(), Scan, big, path,
                                     std::vector<std::string_view>{"ZEPPELIN"}, 0, 0);
        // A word with letters above ASCII is looked for in both encodings' bytes.
        benchmark::RegisterBenchmark((name + "/search-non-ascii").c_str(), Scan, big, path,
                                     std::vector<std::string_view>{"\xC4\xC4NESTYS"}, 0, 0);
        benchmark::RegisterBenchmark((name + "/search-common-non-ascii").c_str(), Scan, big, path,
                                     std::vector<std::string_view>{"P\xC4\xC4TTYI"}, 0, 0);
        benchmark::RegisterBenchmark((name + "/every-line").c_str(), Scan, big, path,
                                     std::vector<std::string_view>{""}, 0, 0);
        const std::string longName =
            std::string("scan/no-line-feed-100MB/") + almanac::dayscan::PathName(path);
        benchmark::RegisterBenchmark((longName + "/search").c_str(), Scan,
                                     noLineFeed / "ALMIKO.HIS", path,
                                     std::vector<std::string_view>{"ZEPPELIN"}, 0, 0);
        // A word in almost every piece: each piece goes through the line rules.
        benchmark::RegisterBenchmark((longName + "/common-word").c_str(), Scan,
                                     noLineFeed / "ALMIKO.HIS", path,
                                     std::vector<std::string_view>{"SOTA"}, 0, 0);
    }
    // The read size, on the automatic path: a full scan, and a capped view that stops after the
    // view's 8000 characters.
    for (const std::size_t kib : {64, 128, 256, 512, 1024}) {
        const std::string size = std::to_string(kib) + "KiB";
        benchmark::RegisterBenchmark(
            ("chunk/" + size + "/100MB/today").c_str(), Scan, big, ScanPath::Automatic,
            std::vector<std::string_view>{"29.02.", "VVV4", "KK29"}, kib << 10, 0);
        benchmark::RegisterBenchmark(("chunk/" + size + "/100MB/capped-search").c_str(), Scan, big,
                                     ScanPath::Automatic, std::vector<std::string_view>{"SOTA"},
                                     kib << 10, 8000);
        benchmark::RegisterBenchmark(
            ("chunk/" + size + "/100MB/capped-today").c_str(), Scan, big, ScanPath::Automatic,
            std::vector<std::string_view>{"01.01.", "VVV1", "KK1"}, kib << 10, 8000);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(work);
    return 0;
}
