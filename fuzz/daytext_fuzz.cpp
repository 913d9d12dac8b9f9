// The composer on day files made of the input. Input: one byte saying which of the five files
// hold the content and whether the view is a search and periodic, one byte of key length and
// the key, then the content.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "almanac/clock.h"
#include "almanac/daytext.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool inDirectory = chdir(fuzz::WorkDirectory().c_str()) == 0;
    if (!inDirectory)
        std::abort();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.size() < 2)
        return 0;
    const auto flags = static_cast<unsigned char>(input[0]);
    const std::size_t keyLength = static_cast<unsigned char>(input[1]) % 25;
    input.remove_prefix(2);
    if (keyLength > input.size())
        return 0;
    const std::string key(input.substr(0, keyLength));
    input.remove_prefix(keyLength);

    for (std::size_t i = 0; i < almanac::DayFileTable.size(); ++i) {
        const char* name = almanac::DayFileTable[i].fileName;
        if (flags & (1u << i)) {
            fuzz::WriteFile(name, input);
        } else {
            unlink(name);
        }
    }
    // A Monday the 5th: weekly key VVV1, monthly key "KK 5".
    const almanac::FixedClock clock({2024, 2, 5, 1}, {12, 0, 0});
    int scanTotal = 0;
    std::string out;
    almanac::ComposeDayText(clock, "", key, (flags & 0x20) != 0, (flags & 0x40) != 0, scanTotal,
                            out);
    // The total stops growing with the line that reaches 8000, and a line counts at most 1024.
    if (scanTotal < 0 || scanTotal > 8000 + 1023)
        std::abort();
    if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0)
        std::abort();
    return 0;
}
