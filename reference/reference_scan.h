// The day-file rules in their plainest form, to hold the real scanner against: the whole file in
// memory, the C library's own fgets doing the pieces.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace almanac::reference {

struct Piece {
    std::string text;
    int countedLength = 0;
    bool operator==(const Piece&) const = default;
};

struct Result {
    bool missing = false;
    int utf8Lines = 0;  // lines read as UTF-8
    std::vector<Piece> selected;
};

// The pieces of a file's content that contain one of the keys. A line is read as UTF-8 when it
// holds a byte above ASCII and all of it is UTF-8, as iconv decides; a byte-order mark that
// begins such a first line is skipped.
Result ScanContent(std::string_view content, std::span<const std::string_view> keys);

// The same for a file by name; anything but a readable regular file is missing.
Result ScanFile(const std::string& fileName, std::span<const std::string_view> keys);

}  // namespace almanac::reference
