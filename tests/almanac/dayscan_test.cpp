// The day-file scanner against the plain reference reader: every path, at the real chunk size and
// at tiny ones that put the seams everywhere, on tables of awkward files and on random ones.
#include "almanac/dayscan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "almanac/dayscan_filter.h"
#include "almanac/dayscan_paths.h"
#include "charset/charset.h"
#include "reference/reference_scan.h"

namespace almanac {
namespace {

using namespace std::string_literals;
using dayscan::ScanPath;
using dayscan::ScanTuning;

// Keeps its own copy of each piece, so the result does not depend on how long the scanner's buffer
// lives. With the default limit it never asks for a stop.
class CollectingSink : public SelectedLineSink {
  public:
    explicit CollectingSink(std::size_t stopAfter = SIZE_MAX) : stopAfter_(stopAfter) {}
    bool SelectedLine(std::string_view line, int countedLength) override {
        lines.push_back({std::string(line), countedLength});
        // The piece is stored before the count is compared, so a limit of 2 keeps two pieces and
        // returns false along with the second.
        return lines.size() < stopAfter_;
    }
    std::vector<reference::Piece> lines;

  private:
    std::size_t stopAfter_;
};

// Shows a text with its control and non-ASCII bytes visible.
std::string Visible(std::string_view text, std::size_t limit = 160) {
    std::string out;
    static const char* kHex = "0123456789ABCDEF";
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The backslash is escaped too; otherwise a text that really holds the characters \x41
        // would print just like an escaped byte.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    if (text.size() > limit)
        out += "...(" + std::to_string(text.size()) + " bytes)";
    return out;
}

std::string Describe(const std::vector<reference::Piece>& pieces) {
    std::string out;
    // Twelve pieces of at most 60 bytes keep a failure readable when a file gives thousands; the
    // total is added below if some were left out.
    for (std::size_t i = 0; i < pieces.size() && i < 12; ++i) {
        out += "  [" + Visible(pieces[i].text, 60) + "] " +
               std::to_string(pieces[i].countedLength) + "\n";
    }
    if (pieces.size() > 12)
        out += "  ... " + std::to_string(pieces.size()) + " pieces\n";
    return out;
}

// Every path at the real sizes and, for files small enough, with chunks and kept lines so small
// that every seam falls somewhere awkward.
std::vector<ScanTuning> TuningsFor(std::size_t fileSize) {
    std::vector<ScanTuning> tunings;
    for (ScanPath path :
         {ScanPath::Plain, ScanPath::Portable, ScanPath::Sse2, ScanPath::Avx2, ScanPath::Avx512}) {
        // A vector path the processor lacks cannot run here, so it is left out instead of failing.
        if (!dayscan::PathAvailable(path)) {
            continue;
        }
        // A default ScanTuning holds the real sizes, so this entry follows them if they change.
        tunings.push_back({path, ScanTuning{}.chunkSize, ScanTuning{}.carryLimit});
        tunings.push_back({path, 4096, 40});
        // Chunks of 16 bytes mean very many reads, so large files skip them. The two pairs differ
        // in kind: 16 with 8 keeps less than a chunk, 100 with 3000 keeps a line over many chunks.
        // A path therefore gets four tunings for a small file and two for a large one.
        if (fileSize <= 100'000) {
            tunings.push_back({path, 16, 8});
            tunings.push_back({path, 100, 3000});
        }
    }
    return tunings;
}

// Gives each test a temporary folder and compares every scan path with the reference reader on a
// file written there.
class DayScanTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/almiko-dayscan-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Write(std::string_view content, const std::string& name = "ALMIKO.HIS") {
        std::string path = dir_ + "/" + name;
        // Binary mode keeps CR, LF and Ctrl-Z as given, and truncation lets one name serve for
        // content after content. The stream is a temporary that closes at the end of the
        // statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(content.data(), static_cast<std::streamsize>(content.size()));
        return path;
    }

    // Scans one content with every path and tuning and compares each with the reference.
    void ExpectAllPathsAgree(std::string_view content, std::vector<std::string_view> keys,
                             const std::string& label) {
        const std::string path = Write(content);
        const reference::Result expected = reference::ScanFile(path, keys);
        // A fatal failure returns from this helper only, not from the test that called it. Callers
        // that loop check HasFatalFailure() to stop as well.
        ASSERT_FALSE(expected.missing);
        for (const ScanTuning& t : TuningsFor(content.size())) {
            CollectingSink sink;
            const ScanOutcome outcome = dayscan::ScanDayFileTuned(path.c_str(), keys, sink, t);
            std::string keyText;
            for (std::string_view k : keys) keyText += "[" + Visible(k) + "]";
            ASSERT_EQ(outcome, ScanOutcome::Finished) << label;
            // Order and number count too: a piece delivered twice, missed or out of turn fails
            // like a wrong text.
            ASSERT_EQ(sink.lines, expected.selected)
                << label << "\n path " << dayscan::PathName(t.path) << " chunk " << t.chunkSize
                << " carry " << t.carryLimit << " keys " << keyText << "\n input "
                << Visible(content) << "\n expected\n"
                << Describe(expected.selected) << " computed\n"
                << Describe(sink.lines);
        }
    }

    std::string dir_;
};

std::string Repeat(char c, std::size_t n) {
    return std::string(n, c);
}

// The table gives no expected pieces; each case is read by the reference, and the scanner must
// give the same. The labels say what a case is meant to reach and are not checked themselves.
TEST_F(DayScanTest, AwkwardFilesReadAsTheLineRulesSay) {
    const std::string a1022 = Repeat('a', 1022), a1023 = Repeat('a', 1023);
    // Puts the key right at the end of a 1023-character piece. After 1020 letters KEY fills places
    // 1021 to 1023 and is whole; with an x before it, the Y becomes the first character of the
    // next piece and the key is split.
    const std::string k1020 = Repeat('k', 1020);
    struct Case {
        const char* label;
        // Contents with a NUL inside need the s suffix on their literal, since a plain literal
        // would be cut at the NUL when it is turned into a string.
        std::string content;
        // Keys are Windows-1252 bytes in capitals. The file's text is folded to capitals for the
        // comparison, so \xC4ITI also finds a line that has \xE4iti.
        std::vector<std::string_view> keys;
    };
    const std::vector<Case> cases = {
        {"plain LF lines", " 24.12.1994  Joulu\n 25.12.0000  Tapani\n", {"24.12."}},
        {"CR LF lines", " 24.12.1994  Joulu\r\n 25.12.0000  Tapani\r\n", {"24.12.", "TAPANI"}},
        {"CR inside a key", "x 24.1\r2. y\nJOU\rLU\r\r\n", {"24.12.", "JOULU"}},
        {"CRs everywhere", "\r\r\ra\rb\r\n\r\n\rab\r", {"AB"}},
        {"lone CR lines", "ab\rcd\ref\n", {"BC", "DE"}},
        {"CR two before the LF", "KE\rY\nK\rEY\r\nKEY\rx\n", {"KEY"}},
        {"empty key selects every piece", "a\n\nb\r\n\x00x\nlast"s, {""}},
        {"last line without LF", "one\ntwo KEY", {"KEY"}},
        {"NUL ends the text", "KEY\x00KEY\nab\x00KEY\nKE\x00Y\n"s, {"KEY"}},
        {"Ctrl-Z ends the file", "KEY 1\nKEY\x1A 2\nKEY 3\n", {"KEY"}},
        {"Ctrl-Z at the start", "\x1AKEY\n", {"KEY"}},
        {"line of 1022", a1022 + "\n" + a1022 + "KEY\n", {"A", "KEY"}},
        {"line of 1023 and the empty piece", a1023 + "\nx\n", {"A", ""}},
        {"line of 1024", a1023 + "b\n", {"B"}},
        {"key across the piece seam", k1020 + "KEY" + "\n" + k1020 + "xKEY\n", {"KEY"}},
        {"line of 2047 and 2048", Repeat('a', 2047) + "\n" + Repeat('a', 2048) + "\n", {"AA"}},
        {"CR at the piece seam", k1020 + "ab\rc" + "KEY\n", {"KEY", "BC"}},
        {"line longer than any kept line",
         Repeat('k', 70000) + "KEY\r" + Repeat('k', 5000) + "\r\nKEY\n",
         {"KEY", "KK"}},
        {"long line with CRs", Repeat('\r', 3000) + a1023 + "\r\nKEY\n", {"KEY", "A"}},
        {"capitals fold from small letters",
         "\xE4iti \xC4ITI \x9A\x8A \xFF\x9F\n",
         {"\xC4ITI", "\x8A\x8A", "\x9F\x9F"}},
        {"small-letter keys never match", "\xE4iti \xFF\n", {"\xE4", "\xFF", "ab"}},
        {"letters without capitals", "\xB5 \xDF \xB5\xDF\n", {"\xB5\xDF"}},
        {"1252 file", " 24.12.1994  P\xE4iv\xE4\n 24.12.0000  J\xF6ulu\n", {"P\xC4IV\xC4"}},
        {"UTF-8 file",
         " 24.12.1994  P\xC3\xA4iv\xC3\xA4\n \xE2\x82\xAC \xE2\x98\x83\n",
         {"P\xC4IV\xC4", "\x80", "?"}},
        {"UTF-8 with BOM", "\xEF\xBB\xBFKEY\n\xEF\xBB\xBFKEY\n", {"KEY"}},
        {"only a BOM", "\xEF\xBB\xBF", {""}},
        {"UTF-8 broken at the end", "P\xC3\xA4iv\xC3\xA4\nKEY\xC3", {"P\xC3", "KEY"}},
        {"UTF-8 broken after Ctrl-Z", "P\xC3\xA4iv\xC3\xA4\n\x1A\xC3", {"P\xC4"}},
        {"UTF-8 with Ctrl-Z inside a character", "P\xC3\x1A\xA4", {"P"}},
        {"UTF-8 lines of 1023 characters",
         Repeat('a', 1022) + "\xC3\xA4" + "KEY\n",
         {"KEY", "\xC4"}},
        {"empty file", "", {""}},
        {"more keys than the filters take",
         "a\nb\ncd\nxyz\n",
         {"A", "B", "C", "D", "E", "F", "G", "H", "Y"}},
    };
    for (const Case& c : cases) ExpectAllPathsAgree(c.content, c.keys, c.label);
}

TEST_F(DayScanTest, SeamsOfTheRealChunk) {
    // The body grows by lines of 30 bytes and stops 171 to 200 bytes short of the chunk. That
    // leaves room for the fill below even at the lowest shift, so the unsigned sums with a
    // negative shift come out right.
    const std::size_t kChunk = ScanTuning{}.chunkSize;
    // A file of short lines, cut so that the key, a CR LF, or a Ctrl-Z meets the seam of the
    // real chunk.
    std::string body;
    while (body.size() < kChunk - 200) body += " 01.02.1990  Tavallinen rivi\r\n";
    for (int shift = -3; shift <= 3; ++shift) {
        std::string content = body;
        // The key starts at chunk + shift - 3, that is from six bytes before the seam up to the
        // seam itself. At shift 1 the K and E end one chunk and the Y begins the next.
        content += Repeat('x', kChunk - content.size() + shift - 3) + "KEY tail\r\nmore KEY\n";
        ExpectAllPathsAgree(content, {"KEY"},
                            "key across the seam, shift " + std::to_string(shift));
        // The CR stands at chunk + shift, so at shift -1 it is the chunk's last byte and its LF
        // the first of the next one.
        std::string crlf = body + Repeat('y', kChunk - body.size() + shift) + "\r\nKEY\r\n";
        ExpectAllPathsAgree(crlf, {"KEY", "Y"},
                            "CR LF at the seam, shift " + std::to_string(shift));
        // The Ctrl-Z ends the file: the run of z before it must still be found, and the KEY after
        // it must not, on whichever side of the seam the Ctrl-Z falls.
        std::string ctrlZ = body + Repeat('z', kChunk - body.size() + shift) + "\x1AKEY\n";
        ExpectAllPathsAgree(ctrlZ, {"KEY", "Z"},
                            "Ctrl-Z at the seam, shift " + std::to_string(shift));
    }
}

// A line longer than what is kept over goes piece by piece, the filter choosing the pieces: a key
// on either side of every piece seam, a CR that moves the seams on by one, a NUL, a Ctrl-Z, and
// the line's end; at the real sizes (a line longer than the real kept room and the chunk) and
// at small ones.
TEST_F(DayScanTest, LineWithoutLineFeedGoesPieceByPiece) {
    // Longer than a chunk and the kept room together, so the line cannot be held whole while its
    // end is looked for.
    const std::size_t length = ScanTuning{}.chunkSize + ScanTuning{}.carryLimit + 5000;
    std::string line;
    // The ten letters have an e but no k or y, so KEY can stand only where a case puts it.
    for (std::size_t i = 0; line.size() < length; ++i) line += "abcdefghij"[i % 10];
    // Overwrites as many bytes as it puts in and works on a copy, so every other position in the
    // line keeps its place from case to case.
    const auto at = [&](std::size_t position, std::string_view text) {
        std::string changed = line;
        changed.replace(position, text.size(), text);
        return changed;
    };
    // Byte 7161, the first of the eighth piece as long as no CR comes before it. At shift -2 the K
    // and E are the last two characters of the seventh piece and the Y opens the eighth.
    const std::size_t seam = 7 * 1023;
    const std::size_t chunkSeam = ScanTuning{}.chunkSize;
    for (int shift = -3; shift <= 1; ++shift) {
        const std::string n = std::to_string(shift);
        ExpectAllPathsAgree(at(seam + shift, "KEY"), {"KEY"}, "key at a piece seam " + n);
        ExpectAllPathsAgree(at(chunkSeam + shift, "KEY"), {"KEY"}, "key at the chunk seam " + n);
        ExpectAllPathsAgree(at(3000, "\r") + "\n", {"KEY"}, "no key");
        // A CR in an earlier piece moves every later seam on by one byte.
        ExpectAllPathsAgree(at(3000, "\r").replace(seam + shift + 1, 3, "KEY"), {"KEY"},
                            "key at a seam after a CR " + n);
        // The CR is dropped and not counted. At shift -3 the K, E and Y are therefore the last
        // three characters of their piece and whole, while at shift -2 the Y slips into the next
        // one.
        ExpectAllPathsAgree(at(seam + shift, "K\rEY"), {"KEY"}, "CR inside the key " + n);
        // The key stands 1500 bytes behind the seam and so behind the Ctrl-Z at every shift;
        // nothing may be selected.
        ExpectAllPathsAgree(at(seam + shift, "\x1A").replace(seam + 1500, 3, "KEY"), {"KEY"},
                            "Ctrl-Z " + n);
    }
    // A CR as the last byte of a piece: the piece takes one more byte, and the key that would
    // have been whole in the next piece now stands across its seam.
    ExpectAllPathsAgree(at(seam - 1, "\r").replace(seam + 1023, 3, "KEY"), {"KEY"},
                        "CR ends a piece");
    ExpectAllPathsAgree(at(seam - 1, "\r").replace(seam + 1021, 3, "KEY"), {"KEY"},
                        "CR ends a piece, key before the next seam");
    // A piece open at the end of the chunk whose CRs make it longer than what is kept.
    const std::size_t keptMost = ScanTuning{}.carryLimit;
    // The run of CRs begins one and a half times the limit before the chunk's end and goes on for
    // half the limit after it. What is open at the seam is thus longer than the limit, though
    // nearly all of it is dropped from the text.
    ExpectAllPathsAgree(line.substr(0, ScanTuning{}.chunkSize - keptMost * 3 / 2) +
                            std::string(keptMost * 2, '\r') + "KEY" + line.substr(0, 5000),
                        {"KEY"}, "a run of CRs longer than what is kept");
    ExpectAllPathsAgree(at(seam - 10, "X\0KEY").replace(seam + 20, 3, "KEY"), {"KEY"},
                        "a NUL hides a key in its piece only");
    ExpectAllPathsAgree(line + "KEY\n" + line.substr(0, 5000) + "KEY\r\n", {"KEY"},
                        "the line ends and the next is short");
    ExpectAllPathsAgree(at(length - 1500, "KEY") + "\nKEY\n", {"KEY"}, "key near the end");
}

// Each line is read in its own encoding: UTF-8 when all of it is valid UTF-8 and it holds a
// multi-byte character, else Windows-1252. The pieces are stated here, so that the reference is
// held to the rule as well as the scanner to the reference.
TEST_F(DayScanTest, EachLineIsReadInItsOwnEncoding) {
    // 2046 bytes but 1023 characters. Counted in characters the line is one full piece and an
    // empty one; counted in bytes it would be two full pieces first.
    const std::string ae1023 = [] {
        std::string s;
        for (int i = 0; i < 1023; ++i) s += "\xC3\xA4";
        return s;
    }();
    // 200 bytes, more than the small chunks of 16 and 100. A scan with those has seen whole chunks
    // of valid UTF-8 before the stray byte makes all of the line Windows-1252.
    std::string utf8Run;
    for (int i = 0; i < 100; ++i) utf8Run += "\xC3\xA4";
    struct Case {
        const char* label;
        std::string content;
        std::vector<std::string_view> keys;
        // The text is in Windows-1252, without CRs and with its letters as written, not folded.
        // The count is in characters, plus one when the piece is ended by an LF: "KEY plain" is 9
        // and counts 10. A full piece of 1023 counts 1023, and a last line without an LF gets
        // nothing added.
        std::vector<reference::Piece> expected;
    };
    const std::vector<Case> cases = {
        {"a UTF-8 line appended to a 1252 file",
         " 24.12.1994  P\xE4iv\xE4\r\n 24.12.2020  V\xC3\xA4li \xE2\x82\xAC\n",
         {"24.12."},
         {{" 24.12.1994  P\xE4iv\xE4", 19}, {" 24.12.2020  V\xE4li \x80", 20}}},
        {"a 1252 line in a UTF-8 file",
         "\xC3\x84iti \xC3\xA4\n\xC4iti \xE4\nAiti\n",
         {"\xC4ITI"},
         {{"\xC4iti \xE4", 7}, {"\xC4iti \xE4", 7}}},
        {"one stray byte makes the whole line 1252",
         "V\xC3\xA4li \xE4\nV\xC3\xA4li\n",
         {"V\xC4LI", "LI \xC4", "\xC3"},
         {{"V\xC3\xA4li \xE4", 8}, {"V\xE4li", 5}}},
        {"broken sequences: overlong, surrogate, cut by the LF, the CR, the end",
         "\xC3\xA4 \xC0\x80\n\xC3\xA4 \xED\xA0\x80\n\xC3\xA4 \xC3\n\xC3\xA4 \xC3\r\xA4\n\xC3\xA4 "
         "\xE2\x82",
         {"\xC3"},
         {{"\xC3\xA4 \xC0\x80", 6},
          {"\xC3\xA4 \xED\xA0\x80", 7},
          {"\xC3\xA4 \xC3", 5},
          {"\xC3\xA4 \xC3\xA4", 6},
          {"\xC3\xA4 \xE2\x82", 5}}},
        {"a Ctrl-Z cuts the line's last character",
         "\xC3\xA4 KEY\n\xC3\xA4 KEY \xC3\x1A\xA4\n",
         {"KEY"},
         {{"\xE4 KEY", 6}, {"\xC3\xA4 KEY \xC3", 8}}},
        {"a stray continuation byte before valid UTF-8",
         "\x80 \xC3\xA4 KEY\n\xBF\xC3\xA4 KEY\n",
         {"KEY"},
         {{"\x80 \xC3\xA4 KEY", 9}, {"\xBF\xC3\xA4 KEY", 8}}},
        {"UTF-8 for longer than a small read, then a 1252 byte",
         utf8Run + "\xE4 KEY\n" + utf8Run + " KEY\n",
         {"KEY"},
         {{utf8Run + "\xE4 KEY", 206}, {std::string(100, '\xE4') + " KEY", 105}}},
        {"characters the code page lacks, two bytes long, make a key of '?'",
         "x\xC2\x80\xC2\x85\xC2\x9F y\nx\xC2\x80\xC2\xA0\xC2\x9F y\n",
         {"???"},
         {{"x??? y", 7}}},
        {"a word that ends in ASCII, in both encodings and in either case",
         " \xC4\xC4NESTYS 1252\n \xC3\x84\xC3\xA4nestys utf-8\n \xE4\xC4nestys\n ANESTYS "
         "\xC3\xA4\n",
         {"\xC4\xC4NESTYS"},
         {{" \xC4\xC4NESTYS 1252", 15}, {" \xC4\xE4nestys utf-8", 16}, {" \xE4\xC4nestys", 10}}},
        {"a line of ASCII reads the same either way",
         "KEY plain\r\n",
         {"KEY"},
         {{"KEY plain", 10}}},
        {"a character the code page lacks is one '?'",
         "\xE2\x98\x83 snow\n\xF0\x9F\x98\x80?\n",
         {"? SNOW", "??"},
         {{"? snow", 7}, {"??", 3}}},
        {"a byte-order mark begins a UTF-8 first line only",
         "\xEF\xBB\xBFKEY \xC3\xA4\n\xEF\xBB\xBFKEY\n",
         {"KEY"},
         {{"KEY \xE4", 6}, {"?KEY", 5}}},
        {"a byte-order mark before a 1252 first line is text",
         "\xEF\xBB\xBFKEY \xE4\n",
         {"KEY"},
         {{"\xEF\xBB\xBFKEY \xE4", 9}}},
        {"a line of only the mark", "\xEF\xBB\xBF\nKEY\n", {""}, {{"", 1}, {"KEY", 4}}},
        {"UTF-8 pieces count characters: 1023 and the empty piece",
         ae1023 + "\n" + ae1023 + "\xC3\xA4\n",
         {""},
         {{std::string(1023, '\xE4'), 1023},
          {"", 1},
          {std::string(1023, '\xE4'), 1023},
          {"\xE4", 2}}},
        {"a 1252 line of 1023 bytes with a UTF-8 look",
         std::string(1021, 'a') + "\xC3\xA4\xE4\n",
         {"\xC3"},
         {{std::string(1021, 'a') + "\xC3\xA4", 1023}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reference::ScanContent(c.content, c.keys).selected, c.expected)
            << c.label << "\n expected\n"
            << Describe(c.expected) << " reference\n"
            << Describe(reference::ScanContent(c.content, c.keys).selected);
        ExpectAllPathsAgree(c.content, c.keys, c.label);
    }
}

// A UTF-8 line at every seam: a 1252 file of short lines around it, the line's start, its
// characters and its LF at each offset from the real chunk's end and, in small files, from the
// small chunks' ends; and lines long enough to be taken piece by piece.
TEST_F(DayScanTest, Utf8LinesAtEverySeam) {
    const std::size_t kChunk = ScanTuning{}.chunkSize;
    const std::string utf8Line = "\xC3\x84iti \xC3\xA4 KEY \xE2\x82\xAC\xC3\xA4\n";
    const std::string ansiLine = " 05.03.1990  \xC4iti \xE4 KEY\r\n";
    // The first key is in both kinds of line. The second is the euro sign and a folded ä, found
    // only at the end of the UTF-8 line, where the two characters take five bytes. The third is
    // only in the 1252 lines.
    const std::vector<std::string_view> keys = {"\xC4ITI", "\x80\xC4", "05.03."};
    std::string body;
    while (body.size() < kChunk - 300) body += ansiLine;
    // The UTF-8 line is 19 bytes long and starts at chunk + shift + 1. The shifts move it from
    // ending before the seam to starting behind it, so each of its bytes, the LF included, meets
    // the seam once.
    for (int shift = -24; shift <= 3; ++shift) {
        std::string content = body + std::string(kChunk - body.size() + shift, 'x') + "\n" +
                              utf8Line + ansiLine + utf8Line;
        ExpectAllPathsAgree(content, keys,
                            "UTF-8 line at the real seam, shift " + std::to_string(shift));
        // Leaves at the first failure; the other shifts would mostly print the same fault again.
        if (HasFatalFailure())
            return;
    }
    // Forty offsets move the lines over more than two whole chunks of 16 bytes. The closing ä has
    // no LF, so a UTF-8 line that ends with the file is read too.
    for (std::size_t offset = 0; offset < 40; ++offset) {
        ExpectAllPathsAgree(
            std::string(offset, 'y') + "\n" + utf8Line + ansiLine + utf8Line + "\xC3\xA4", keys,
            "UTF-8 line at small seams, offset " + std::to_string(offset));
        if (HasFatalFailure())
            return;
    }
    // Long lines: UTF-8 throughout, and ones that look like UTF-8 for longer than a chunk and
    // then are not.
    std::string longUtf8;
    while (longUtf8.size() < kChunk + ScanTuning{}.carryLimit + 3000) longUtf8 += "\xC3\xA4iti ";
    const std::size_t pieceSeam = 5 * 1023;  // in characters; each ä is two bytes
    for (std::size_t at : {std::size_t{0}, std::size_t{9000}, kChunk - 2, longUtf8.size() - 7}) {
        // The chunks end inside a character and between two.
        std::string keyed = std::string(at % 2, 'b') + longUtf8;
        // Six bytes replace six, so the key lands at this offset and the line keeps its length.
        keyed.replace(at, 6, "\xC3\x84ITI ");
        ExpectAllPathsAgree(keyed + "\n" + ansiLine, keys,
                            "long UTF-8 line, key at " + std::to_string(at));
        // Only the last byte before the LF is not UTF-8, so the scan has passed more than a chunk
        // before the line's encoding is settled.
        ExpectAllPathsAgree(keyed + "\xE4\n" + utf8Line, keys,
                            "long line that is 1252 at its end, key at " + std::to_string(at));
        // The first chunk is all ASCII and does not show the encoding; the characters above ASCII
        // come later. The line is ended by a Ctrl-Z here instead of an LF.
        ExpectAllPathsAgree(std::string(kChunk + 100, 'z') + keyed + "\x1A", keys,
                            "long line first ASCII, key at " + std::to_string(at));
        if (HasFatalFailure())
            return;
    }
    ExpectAllPathsAgree(longUtf8.substr(0, pieceSeam * 3 / 2 - 1) + "\xC3\x84ITI" + "\n", keys,
                        "key across a UTF-8 piece seam");
}

// UTF-8 at the edges of the encoding, at every offset from the seams of small chunks and of the
// real one: a line is UTF-8 only when every sequence in it is, as iconv decides for the
// reference.
TEST_F(DayScanTest, EdgesOfUtf8AtEverySeam) {
    // Up to the entry marked valid these are well-formed. After it come a character above
    // U+10FFFF, surrogates, overlong forms, a lead byte that UTF-8 does not use, a lone
    // continuation byte and sequences that stop too early.
    const std::string sequences[] = {
        "\xC2\x80",
        "\xDF\xBF",
        "\xE0\xA0\x80",
        "\xEF\xBF\xBF",
        "\xF0\x90\x80\x80",
        "\xF4\x8F\xBF\xBF",
        "\xED\x9F\xBF",
        "\xEE\x80\x80",
        "\xE2\x82\xAC",
        "\xC5\xA0",
        "\xEF\xBB\xBF",  // valid
        "\xF4\x90\x80\x80",
        "\xED\xA0\x80",
        "\xED\xBF\xBF",
        "\xC0\x80",
        "\xC1\xBF",
        "\xE0\x80\x80",
        "\xE0\x9F\xBF",
        "\xF0\x80\x80\x80",
        "\xF0\x8F\xBF\xBF",
        "\xF5\x80\x80\x80",
        "\x80",
        "\xE2\x82",
        "\xF0\x9F\x98",
        "\xC3"  // NOLINT(bugprone-suspicious-missing-comma): with "A", one sequence
        "A",
    };
    const std::vector<std::string_view> keys = {"KEY", "\xC4"};
    for (const std::string& sequence : sequences) {
        for (int offset = 0; offset < 5; ++offset) {
            // The first line takes nine bytes, so the sequence begins at byte 9 to 13, and at
            // offset 4 a four-byte one runs over the end of a 16-byte chunk. It comes again as the
            // file's last bytes, where nothing follows that could complete a cut one.
            const std::string content =
                "x\xC3\xA4x KEY\n" + Repeat('a', offset) + sequence + " KEY\n\xC3\xA4 " + sequence;
            ExpectAllPathsAgree(content, keys, Visible(sequence) + " at " + std::to_string(offset));
            if (HasFatalFailure())
                return;
        }
        // The seam of the real chunk, and four bytes before it.
        const std::size_t chunk = ScanTuning{}.chunkSize;
        // The head's length is taken off the fill, so the sequence begins exactly at seam + shift.
        // At shift -3 a four-byte sequence has only its last byte beyond the seam.
        for (std::size_t seam : {chunk - 4, chunk}) {
            for (int shift = -3; shift <= 0; ++shift) {
                const std::string head = "\xC3\xA4 KEY\n";
                std::string content =
                    head + Repeat('b', seam + shift - head.size()) + sequence + "KEY\n";
                ExpectAllPathsAgree(content, keys,
                                    Visible(sequence) + " at the real seam " +
                                        std::to_string(seam) + std::to_string(shift));
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

TEST_F(DayScanTest, RandomFilesAgreeWithTheReference) {
    // A fixed seed lets a failing round come again on the next run. Another standard library may
    // still draw other files, since uniform_int_distribution is not the same in all of them.
    std::mt19937 random(20240229);
    // Many entries are parts of keys, such as K and EY, or keys with a CR inside, so that matches
    // also arise where two entries happen to meet.
    const std::vector<std::string> pieces = {
        "KEY",   "key",     "K",      "EY",         "\r",           "\n",           "\r\n",
        "\x00"s, "\xE4",    "\xC4",   "\xC3\xA4",   "\xEF\xBB\xBF", " 05.03.",      "VVV3",
        "KK 5",  "a",       "bb",     "\x9A",       "\xFF",         "\xE2\x82\xAC", "\x1A",
        "KE\rY", "K\rEY\n", "\r\r\n", "\xC3\xA4jy", "\xE4JY",       "\xC3\x84J",    ">MA",
        "<ma",   "=MA",     ">M"};
    const std::vector<std::vector<std::string_view>> keySets = {
        {"KEY"}, {"05.03.", "VVV3", "KK 5"}, {"\xC4", "E"},        {"A"}, {"\x8A\x9F", "Y\xC4"},
        {"Y"},   {"\xC4JY", "KEY"},          {">MA", "<MA", "KEY"}};
    for (int round = 0; round < 300; ++round) {
        std::string content;
        // Every third round may be long, the others stay short. A count of 0 makes an empty file.
        const int count =
            std::uniform_int_distribution<int>(0, round % 3 == 0 ? 3000 : 120)(random);
        // A Ctrl-Z ends the file and is one of 31 entries, so with it few files would be read far.
        // Every other round leaves it out to get whole files read.
        const bool noCtrlZ = round % 2 == 0;
        for (int i = 0; i < count; ++i) {
            const std::string& piece = pieces[random() % pieces.size()];
            if (noCtrlZ && piece == "\x1A")
                continue;
            // Now and then a run of up to 1099 letters goes in, enough to carry a line over the
            // 1023 characters of a piece.
            if (random() % 40 == 0)
                content += Repeat('a', random() % 1100);
            content += piece;
        }
        ExpectAllPathsAgree(content, keySets[round % keySets.size()],
                            "random round " + std::to_string(round));
        if (HasFatalFailure())
            return;
    }
}

// A sink that takes every piece until its narrowAt-th, then only those holding KEY, and tells
// the scan so; whether and where the scan narrows, it never misses a piece the sink wants.
class NarrowingSink final : public SelectedLineSink {
  public:
    explicit NarrowingSink(std::size_t narrowAt) : narrowAt_(narrowAt) {}
    bool SelectedLine(std::string_view line, int countedLength) override {
        ++seen_;
        std::string upper(line);
        for (char& c : upper) c = charset::Upper1252(c);
        // The search runs on a folded copy, while the piece is stored as it came. After narrowing,
        // the scan may still deliver pieces without KEY, and they are dropped here.
        if (!narrowed_ || upper.find("KEY") != std::string::npos)
            lines.push_back({std::string(line), countedLength});
        // Tested after the piece is stored, so the piece that reaches the limit is itself still
        // taken without regard to KEY. Clearing told_ is what makes NarrowedKeys answer next time.
        if (!narrowed_ && lines.size() >= narrowAt_) {
            narrowed_ = true;
            told_ = false;
        }
        return true;
    }
    // Gives the new keys once: nullopt before the narrowing, and nullopt again after they were
    // handed over. The span points into this object, so the sink has to outlive the scan's use of
    // it.
    std::optional<std::span<const std::string_view>> NarrowedKeys() override {
        if (!narrowed_ || told_)
            return std::nullopt;
        told_ = true;
        return std::span<const std::string_view>(keys_);
    }
    std::vector<reference::Piece> lines;

  private:
    std::size_t narrowAt_;
    std::size_t seen_ = 0;
    bool narrowed_ = false;
    bool told_ = true;
    const std::string_view keys_[1] = {"KEY"};
};

TEST_F(DayScanTest, KeysNarrowedWhileTheScanGoesOn) {
    std::mt19937 random(5);
    const std::vector<std::string> pieces = {"KEY",      "key", "K",    "EY",          "\r",
                                             "\n",       "\n",  "\r\n", "\x00"s,       "\xE4",
                                             "\xC3\xA4", "a",   "bb",   "\xE2\x82\xAC"};
    for (int round = 0; round < 60; ++round) {
        std::string content;
        const int count =
            std::uniform_int_distribution<int>(0, round % 3 == 0 ? 4000 : 300)(random);
        for (int i = 0; i < count; ++i) {
            if (random() % 60 == 0)
                content += Repeat('a', random() % 1500);
            content += pieces[random() % pieces.size()];
        }
        const std::string path = Write(content);
        const std::string_view everything[] = {std::string_view()};
        // The one empty key selects every piece, which gives the full list that the narrowed
        // result is worked out from.
        const reference::Result all = reference::ScanFile(path, everything);
        // From 1 to one more than there are pieces; at that highest value the sink never narrows
        // and must get everything.
        const std::size_t narrowAt = random() % (all.selected.size() + 1) + 1;
        std::vector<reference::Piece> expected;
        for (const reference::Piece& piece : all.selected) {
            std::string upper = piece.text;
            for (char& c : upper) c = charset::Upper1252(c);
            // The sink's own rule applied to the reference's pieces. With narrowAt 3 and five
            // pieces of which only the last holds KEY, pieces 1, 2, 3 and 5 remain.
            if (expected.size() < narrowAt || upper.find("KEY") != std::string::npos)
                expected.push_back(piece);
        }
        for (const ScanTuning& t : TuningsFor(content.size())) {
            NarrowingSink sink(narrowAt);
            dayscan::ScanDayFileTuned(path.c_str(), everything, sink, t);
            ASSERT_EQ(sink.lines, expected)
                << "round " << round << " path " << dayscan::PathName(t.path) << " chunk "
                << t.chunkSize << " carry " << t.carryLimit << " narrowed at " << narrowAt
                << "\n got\n"
                << Describe(sink.lines) << " expected\n"
                << Describe(expected);
        }
    }
}

// The vector filters must flag exactly what the portable one flags, block by block.
TEST(DayScanFilter, EveryFilterFlagsTheSamePositions) {
    std::vector<std::pair<const char*, dayscan::BlockFinder>> finders = {
        {"portable", dayscan::FindBlockPortable}};
#if defined(__x86_64__) || defined(__i386__)
    // Calling a filter whose instructions the processor lacks would end the program, so each is
    // added only if its path is available. The portable one stays first, as the measure for the
    // others.
    if (dayscan::PathAvailable(ScanPath::Sse2))
        finders.push_back({"sse2", dayscan::FindBlockSse2});
    if (dayscan::PathAvailable(ScanPath::Avx2))
        finders.push_back({"avx2", dayscan::FindBlockAvx2});
    if (dayscan::PathAvailable(ScanPath::Avx512))
        finders.push_back({"avx512", dayscan::FindBlockAvx512});
#endif
    const std::vector<std::vector<std::string_view>> keySets = {
        {"KEY"},
        {"05.03.", "VVV3", "KK 5"},
        {"\xC4", "\x8A\x9F"},
        {"A", "B", "C", "D", "E"},
        {"KEY OF SIXTY-FOUR BYTES, ANCHORED ON ITS LAST ONE AT OFFSET 63 K"},
        {"KEYS ACROSS SIXTY-FOUR BYTES ARE ANCHORED WITHIN THE FIRST SIXTY-FOUR ONLY"},
        {"P\xC4IV\xC4", "\x9F\x8E"},
        {"???", "K?Y"},
        {">MA", "<MA", "05.03."}};
    std::mt19937 random(7);
    // Made mostly of bytes the keys use, in both cases and both encodings, so that random text
    // often matches a key in part or in full. The s suffix keeps the NUL and all that follows it.
    const std::string alphabet =
        "KEYkey \r\n\x1A\x00\xE4\xC4\x8A\x9A\x9F\xFF.053VK?\xC3\xA4\x84\xC5\xB8\xBD\xBE\xE2"s;
    for (int round = 0; round < 200; ++round) {
        std::string text(1 + random() % 700, ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        // The finders may read beyond the end they are given. The zero bytes keep those reads
        // inside this string.
        const std::string padded = text + std::string(dayscan::kFilterOverread, '\0');
        const auto& keys = keySets[round % keySets.size()];
        const dayscan::FilterPlan plan = dayscan::MakeFilterPlan(keys);
        const char* end = padded.data() + text.size();
        auto blocks = [&](dayscan::BlockFinder finder) {
            std::vector<std::pair<std::ptrdiff_t, std::uint64_t>> found;
            // Starts 0, 1 or 2 bytes into the text, depending on the round, so the blocks do not
            // always begin at the same alignment. If the text is shorter than that, no finder
            // gives a block.
            const char* floor = padded.data() + round % 3;
            for (const char* from = floor; from < end;) {
                // A start at or past the end means that nothing more was found. The mask covers 64
                // positions, so the search goes on 64 bytes after the block's start; the starts
                // are compared as well as the masks, so the finders must also agree on where
                // blocks begin.
                const dayscan::CandidateBlock block = finder(plan, floor, from, end);
                if (block.start >= end)
                    break;
                found.push_back({block.start - padded.data(), block.mask});
                from = block.start + 64;
            }
            return found;
        };
        const auto expected = blocks(finders[0].second);
        for (const auto& [name, finder] : finders) {
            ASSERT_EQ(blocks(finder), expected) << name << " on " << Visible(text);
        }
    }
}

// A key with letters above ASCII gets one filter entry for both encodings when the ASCII part
// anchors it as well as its own bytes would, else one entry for each encoding.
TEST(DayScanFilter, KeysAboveAsciiInBothEncodings) {
    const struct {
        const char* key;
        std::vector<dayscan::KeyForm> forms;
    } cases[] = {
        {"KEY", {dayscan::KeyForm::Windows1252}},
        {"\xC4\xC4NESTYS", {dayscan::KeyForm::Both}},
        {"P\xC4\xC4TTYI", {dayscan::KeyForm::Windows1252, dayscan::KeyForm::Utf8}},
        {"\xC4\xD6", {dayscan::KeyForm::Windows1252, dayscan::KeyForm::Utf8}},
        {"\xC4?I", {dayscan::KeyForm::Windows1252, dayscan::KeyForm::Utf8}},
        {"???", {dayscan::KeyForm::Windows1252, dayscan::KeyForm::Unmappable}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string_view> keys = {c.key};
        std::vector<dayscan::KeyForm> forms;
        for (const dayscan::KeyAnchors& anchors : dayscan::MakeFilterPlan(keys).keys)
            forms.push_back(anchors.form);
        EXPECT_EQ(forms, c.forms) << Visible(c.key);
    }
}

// Which path a scan takes and which filter runs on it. Every path gives the same lines, so a
// wrong choice shows nowhere else: only in speed, or in a vector path that no test runs.
TEST(DayScanDispatch, EachPathRunsItsOwnFilter) {
#if defined(__x86_64__) || defined(__i386__)
    // Asks the processor directly, so that PathAvailable is checked against something other than
    // itself. The AVX-512 path depends on the byte and word instructions, avx512bw.
    const bool avx512 = __builtin_cpu_supports("avx512bw");
    const bool avx2 = __builtin_cpu_supports("avx2");
    const bool sse2 = __builtin_cpu_supports("sse2");
    EXPECT_EQ(dayscan::PathAvailable(ScanPath::Sse2), sse2);
    EXPECT_EQ(dayscan::PathAvailable(ScanPath::Avx2), avx2);
    EXPECT_EQ(dayscan::PathAvailable(ScanPath::Avx512), avx512);
#if defined(__x86_64__)
    EXPECT_TRUE(sse2) << "every x86-64 processor has SSE2, so its path must be tested";
#endif
    // The order of preference for Automatic: the widest vector path there is, and the portable
    // filter when there is none.
    const ScanPath fastest = avx512 ? ScanPath::Avx512
                             : avx2 ? ScanPath::Avx2
                             : sse2 ? ScanPath::Sse2
                                    : ScanPath::Portable;
    EXPECT_EQ(dayscan::FinderFor(ScanPath::Sse2), &dayscan::FindBlockSse2);
    EXPECT_EQ(dayscan::FinderFor(ScanPath::Avx2), &dayscan::FindBlockAvx2);
    EXPECT_EQ(dayscan::FinderFor(ScanPath::Avx512), &dayscan::FindBlockAvx512);
#else
    const ScanPath fastest = ScanPath::Portable;
    // Defined here too so that the table below compiles on other processors, where the three
    // vector requests must all fall back to Portable.
    const bool avx512 = false, avx2 = false, sse2 = false;
#endif
    EXPECT_EQ(dayscan::FinderFor(ScanPath::Portable), &dayscan::FindBlockPortable);
    EXPECT_TRUE(dayscan::PathAvailable(ScanPath::Plain));
    EXPECT_TRUE(dayscan::PathAvailable(ScanPath::Portable));

    // Eight keys are the most the filters take, so nine must go to the plain path, and so must any
    // list with an empty key, which no filter could narrow down.
    const std::vector<std::string_view> word = {"KEY"}, everything = {"KEY", ""},
                                        nine = {"A", "B", "C", "D", "E", "F", "G", "H", "I"},
                                        eight = {"A", "B", "C", "D", "E", "F", "G", "H"};
    const struct {
        const char* name;
        // A reference, so the key lists above have to live as long as the table does.
        const std::vector<std::string_view>& keys;
        // A vector path that is not available falls back to Portable, not to the next smaller
        // vector path. A key list the filters cannot take gives Plain, even when a vector path was
        // asked for.
        ScanPath requested, chosen;
    } cases[] = {
        {"automatic", word, ScanPath::Automatic, fastest},
        {"plain", word, ScanPath::Plain, ScanPath::Plain},
        {"portable", word, ScanPath::Portable, ScanPath::Portable},
        {"sse2", word, ScanPath::Sse2, sse2 ? ScanPath::Sse2 : ScanPath::Portable},
        {"avx2", word, ScanPath::Avx2, avx2 ? ScanPath::Avx2 : ScanPath::Portable},
        {"avx512", word, ScanPath::Avx512, avx512 ? ScanPath::Avx512 : ScanPath::Portable},
        {"an empty key", everything, ScanPath::Automatic, ScanPath::Plain},
        {"an empty key on avx2", everything, ScanPath::Avx2, ScanPath::Plain},
        {"more keys than the filters take", nine, ScanPath::Automatic, ScanPath::Plain},
        {"as many keys as the filters take", eight, ScanPath::Automatic, fastest},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dayscan::ChosenPath(dayscan::MakeFilterPlan(c.keys), c.requested), c.chosen)
            << c.name;
    }
}

TEST_F(DayScanTest, OnlyRegularFilesAreRead) {
    std::vector<std::string_view> keys = {""};
    const std::string fifo = dir_ + "/ALMIKO.NIM";
    // Nobody ever writes to this pipe, so a scan that opened it in the ordinary blocking way would
    // wait for good instead of returning Missing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string unreadable = Write("KEY\n", "ALMIKO.SYN");
    ASSERT_EQ(chmod(unreadable.c_str(), 0), 0);
    // Mode 0 does not keep root from reading, so that one name is skipped when the test runs as
    // root.
    const bool root = geteuid() == 0;
    for (const std::string& name :
         {dir_ + "/none", dir_, fifo, std::string("/dev/null"), unreadable}) {
        if (root && name == unreadable)
            continue;
        CollectingSink sink;
        // Goes through ScanDayFile, the entry without a tuning, and wants the same outcome for a
        // missing name, a folder, a pipe, a device and a file without read permission.
        EXPECT_EQ(ScanDayFile(name.c_str(), keys, sink), ScanOutcome::Missing) << name;
        EXPECT_TRUE(sink.lines.empty()) << name;
    }
}

TEST_F(DayScanTest, TheSinkCanStopTheScan) {
    const std::string path = Write("KEY 1\nx\nKEY 2\r\nKEY 3\n");
    std::vector<std::string_view> keys = {"KEY"};
    // The size serves only to choose the tunings; 0 brings in the small chunks, so stopping is
    // tried in the middle of a chunk and near its seams.
    for (const ScanTuning& t : TuningsFor(0)) {
        CollectingSink sink(2);
        EXPECT_EQ(dayscan::ScanDayFileTuned(path.c_str(), keys, sink, t), ScanOutcome::Stopped)
            << dayscan::PathName(t.path);
        // KEY 3 also matches but comes after the sink returned false, so it must not be delivered.
        // The CR of the second line is not counted: both pieces have five characters and one for
        // the LF.
        const std::vector<reference::Piece> expected = {{"KEY 1", 6}, {"KEY 2", 6}};
        EXPECT_EQ(sink.lines, expected) << dayscan::PathName(t.path);
    }
}

}  // namespace
}  // namespace almanac
