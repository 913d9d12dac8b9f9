// The typed-date check and normalisation on any text the input box could hold.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "almanac/typeddate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string raw(reinterpret_cast<const char*>(data), size);
    const std::string typed = almanac::TypedInput(raw);
    if (typed.size() > almanac::kInputLimit)
        std::abort();
    for (const std::string& original : {raw.substr(0, almanac::kInputLimit), typed}) {
        std::string text = original;
        almanac::CheckDateChars(text);
        const int result = almanac::NormalizeDate(text);
        if (result == 0) {
            // dd.mm. or what the position rules make of a longer text, always with the stop.
            if (text.size() < 3 || text.size() > 8 || text.back() != '.')
                std::abort();
            if (text.find(',') != std::string::npos)
                std::abort();
        } else if (result != 1 || (text != original && !text.empty())) {
            std::abort();
        }
    }
    return 0;
}
