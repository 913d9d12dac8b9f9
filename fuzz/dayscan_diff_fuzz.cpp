// The day-file scanner, on every path and at seams placed by the input, against the plain
// reference reader. Input: one byte choosing the chunk and kept-line sizes; one byte choosing
// the keys, from a table of the usual ones or (above 0x7F) spelt out next as up to three keys,
// each a length byte and its bytes, ended early by a byte above 0x7F; then the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "almanac/dayscan_paths.h"
#include "fuzz/fuzz_file.h"
#include "reference/reference_scan.h"

namespace {

using almanac::dayscan::ScanPath;

class CollectingSink : public almanac::SelectedLineSink {
  public:
    bool SelectedLine(std::string_view line, int countedLength) override {
        lines.push_back({std::string(line), countedLength});
        return true;
    }
    std::vector<almanac::reference::Piece> lines;
};

// Inputs are at most a few kilobytes, so 16 KiB reads behave as the real 256 KiB ones do (the
// whole file in one chunk) at a fraction of the cost.
constexpr std::size_t kChunks[] = {16, 17, 64, 100, 1000, 4096, 16 << 10};
constexpr std::size_t kCarries[] = {1, 8, 100, 1500, 64 << 10};
const std::vector<std::string_view> kKeyTable[] = {
    {"KEY"},
    {"24.12.", "VVV1", "KK 5"},
    {"\xC4IT\xC4", "\x8A", "\x9F"},
    {"A"},
    {"?"},
    {""},
    {"EE", "E"},
    {"\xB5\xDF", "\xFF"},
    {"???", "P\xC4IV\xC4"},
    {"K?Y", "\x80\xC4"},
    {"\xC4JY", "\xC4\xC4NESTYS"},
};
constexpr almanac::dayscan::ScanTuning kWhole{ScanPath::Automatic, 16 << 10, 64 << 10};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.empty())
        return 0;
    const auto sizes = static_cast<unsigned char>(input[0]);
    input.remove_prefix(1);
    if (input.empty())
        return 0;
    const auto keyChoice = static_cast<unsigned char>(input[0]);
    input.remove_prefix(1);
    std::vector<std::string_view> keys;
    if (keyChoice < 0x80) {
        keys = kKeyTable[keyChoice % std::size(kKeyTable)];
    } else {
        while (!input.empty() && keys.size() < 3) {
            const auto length = static_cast<unsigned char>(input[0]);
            if (length > 0x7F) {
                input.remove_prefix(1);
                break;
            }
            if (length % 32 >= input.size())
                break;
            keys.push_back(input.substr(1, length % 32));
            input.remove_prefix(1 + length % 32);
        }
    }
    const std::string path = fuzz::WorkDirectory() + "/ALMIKO.HIS";
    fuzz::WriteFile(path, input);
    const almanac::reference::Result expected = almanac::reference::ScanContent(input, keys);

    const almanac::dayscan::ScanTuning chosen{ScanPath::Automatic, kChunks[sizes % 7],
                                              kCarries[(sizes / 7) % 5]};
    for (ScanPath scanPath :
         {ScanPath::Plain, ScanPath::Portable, ScanPath::Sse2, ScanPath::Avx2, ScanPath::Avx512}) {
        if (!almanac::dayscan::PathAvailable(scanPath))
            continue;
        for (almanac::dayscan::ScanTuning tuning : {chosen, kWhole}) {
            tuning.path = scanPath;
            CollectingSink sink;
            const almanac::ScanOutcome outcome =
                almanac::dayscan::ScanDayFileTuned(path.c_str(), keys, sink, tuning);
            if (outcome != almanac::ScanOutcome::Finished || sink.lines != expected.selected) {
                std::fprintf(stderr,
                             "mismatch: path %s chunk %zu carry %zu: %zu lines, expected %zu\n",
                             almanac::dayscan::PathName(scanPath), tuning.chunkSize,
                             tuning.carryLimit, sink.lines.size(), expected.selected.size());
                std::abort();
            }
        }
    }
    return 0;
}
