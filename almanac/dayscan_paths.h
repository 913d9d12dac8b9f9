// The ways the day-file scanner can go about its work. ScanDayFile picks the fastest one the
// processor has; tests and benchmarks pick each in turn, with small chunks to reach the seams.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "almanac/dayscan.h"
#include "almanac/dayscan_filter.h"

namespace almanac::dayscan {

enum class ScanPath {
    Automatic,  // the fastest one available
    Plain,      // every byte through the line rules
    Portable,   // candidate filter in plain C++
    Sse2,
    Avx2,
    Avx512,  // AVX-512BW
};

struct ScanTuning {
    ScanPath path = ScanPath::Automatic;
    // Bytes per read, at least 16. 256 KiB stays in the cache: a view that is full after the
    // first few kilobytes is a third faster than with 1 MiB reads, and a full scan no slower.
    std::size_t chunkSize = std::size_t{256} << 10;
    std::size_t carryLimit = 64 << 10;  // longest line start kept over to the next chunk
};

bool PathAvailable(ScanPath path);
const char* PathName(ScanPath path);

// The path a scan takes: the plain one for an empty key or more keys than the filters take,
// else the one asked for, the portable one when the processor lacks it, or the fastest one the
// processor has when asked for none.
ScanPath ChosenPath(const FilterPlan& plan, ScanPath requested);
// The candidate filter of a path.
BlockFinder FinderFor(ScanPath path);

ScanOutcome ScanDayFileTuned(const char* fileName, std::span<const std::string_view> keys,
                             SelectedLineSink& sink, const ScanTuning& tuning);

}  // namespace almanac::dayscan
