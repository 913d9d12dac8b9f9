// A calendar server's answer of any bytes: no crash, and every resource it gives is a member of
// the collection (never the collection itself), with an ETag that is one line and data within
// the bounds, so that sync never writes anywhere else nor hands libical an object too large.
#include <algorithm>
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
    const std::string collection = calendar::NormalizedUrl(base);
    for (const calendar::RemoteResource& resource : resources) {
        const std::string member = calendar::NormalizedUrl(resource.url);
        if (member.size() <= collection.size() ||
            member.compare(0, collection.size(), collection) != 0 ||
            member.find('/', collection.size()) != std::string::npos || resource.etag.empty() ||
            std::any_of(resource.etag.begin(), resource.etag.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; }) ||
            resource.data.empty() || resource.data.size() > calendar::kMaxObjectBytes) {
            std::abort();
        }
    }
    std::vector<calendar::DavCollection> found;
    calendar::ParsePropfind(answer, base, found, problem);
    return 0;
}
