// A calendar server's answer of any bytes: no crash, and every resource it gives lies inside the
// collection, with an ETag and data, so that sync never writes anywhere else.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "calendar/caldav.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string answer(reinterpret_cast<const char*>(data), size);
    const std::string base = "https://dav.example.org/cal/";
    std::vector<calendar::RemoteResource> resources;
    std::string problem;
    calendar::ParseMultistatus(answer, base, resources, problem);
    for (const calendar::RemoteResource& resource : resources) {
        if (resource.url.size() <= base.size() || resource.url.compare(0, base.size(), base) != 0 ||
            resource.etag.empty() || resource.data.empty()) {
            std::abort();
        }
    }
    return 0;
}
