// Reading one day file and picking out the lines that contain a key.
//
// The file is read the way the program has always read it, in text mode: every CR is dropped
// wherever it stands, a line ends at LF, the first Ctrl-Z ends the file, and a line of more than
// 1023 characters comes in pieces of 1023 characters, each a line of its own (a line of exactly
// 1023 characters is followed by an empty piece). A last line without LF still counts. A NUL byte
// ends the text of its piece, as it always did for a C string: what follows it up to the end of
// the piece is neither matched nor shown nor counted.
//
// Each line is read in its own encoding. A line that is valid UTF-8 from its start to its LF (or
// to a Ctrl-Z, or the end of the file) and holds a multi-byte character is read as the same text
// in Windows-1252 would be: every character converted, and one the code page lacks becomes '?'.
// Its piece lengths and counts are those of the converted text, one per character. Any other line
// is Windows-1252. A byte-order mark that begins a UTF-8 first line is skipped.
//
// A file that is missing, unreadable or not a regular file yields no line.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace almanac {

class SelectedLineSink {
  public:
    virtual ~SelectedLineSink() = default;
    // One selected piece: its text as read (CRs dropped, no LF) and its length as counted,
    // the characters taken from the file plus one when the piece ended with LF. Returning
    // false stops the scan at once.
    virtual bool SelectedLine(std::string_view line, int countedLength) = 0;
    // Asked at the end of a selected line: the keys to look for from the next line on, when they
    // have changed since the last answer. New keys select no line that the old ones would not,
    // and stay alive until the next answer or the end of the scan. A scan may go on with the old
    // keys, so the sink still turns away what it no longer wants; no keys at all end the scan.
    virtual std::optional<std::span<const std::string_view>> NarrowedKeys() { return std::nullopt; }
};

enum class ScanOutcome {
    Missing,   // no such regular, readable file: nothing was delivered
    Finished,  // the whole file was read
    Stopped,   // the sink asked to stop
};

// Delivers, in file order, every piece whose upper-cased copy contains one of the keys as a
// substring. Keys are upper-case Windows-1252 texts; an empty key matches every piece.
ScanOutcome ScanDayFile(const char* fileName, std::span<const std::string_view> keys,
                        SelectedLineSink& sink);

}  // namespace almanac
