// The exact line rules of a day file: CRs dropped, pieces of at most 1023 characters or through
// the LF, Ctrl-Z as the end of the file, a NUL ending the text of its piece, and each line read in
// its own encoding. Every way of scanning a day file ends up here for the lines it cannot rule
// out, so this is the one place where the rules live.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "almanac/dayscan.h"
#include "charset/charset.h"

namespace almanac::dayscan {

inline constexpr int kPieceLimit = 1023;  // characters in one piece, as fgets into 1024 bytes
inline constexpr char kCtrlZ = 0x1A;

// Tells whether a piece's upper-cased text contains one of the keys.
class KeyMatcher {
  public:
    explicit KeyMatcher(std::span<const std::string_view> keys);
    bool Matches(const char* text, std::size_t length);
    bool MatchesEverything() const { return matchesEverything_; }

  private:
    std::span<const std::string_view> keys_;
    bool matchesEverything_ = false;
    char upper_[kPieceLimit + 1];
};

// The rest of a line beyond the text read so far, for settling the line's encoding.
class LineLookahead {
  public:
    virtual ~LineLookahead() = default;
    // Feeds the file from where the text read so far ends up to the end of the line (its LF, a
    // Ctrl-Z or the end of the file) into validator. True when the whole line is valid UTF-8.
    virtual bool RestOfLineIsUtf8(charset::Utf8Validator& validator) = 0;
};

// Feeds a line's bytes from `from` into validator, up to the line's end (its LF or a Ctrl-Z) or
// `end`. Returns the line's end, or `end` when the line goes on, or null once the line cannot be
// valid UTF-8.
const char* ValidateLine(charset::Utf8Validator& validator, const char* from, const char* end);

// Whether the line that goes on at from is valid UTF-8 to its end: the text in memory up to
// ahead, then what the lookahead reads.
bool RestIsUtf8(const char* from, const char* ahead, LineLookahead& lookahead);

enum class FeedResult {
    More,       // everything fed was taken; the current piece may still be open
    EndOfFile,  // a Ctrl-Z ended the file (the open piece has been delivered)
    Stopped,    // the sink asked to stop
};

enum class LineEncoding {
    Undecided,    // nothing but ASCII so far, which reads the same either way
    Windows1252,  // holds a byte that is not part of valid UTF-8
    Utf8,         // valid UTF-8 to its end, with a multi-byte character
};

// Builds pieces out of the text it is fed, in as many parts as the caller likes, and hands every
// selected piece to the sink.
//
// A line is read as UTF-8 when all of it, from its start to its LF (CRs included, up to a Ctrl-Z
// or the end of the file), is valid UTF-8 and holds a multi-byte character; any other line is
// Windows-1252. A UTF-8 line is taken as its Windows-1252 text: every character converted, one
// that the code page lacks as '?'. Its pieces, and the lengths counted, are in those characters.
// The encoding is settled at the line's first byte above ASCII, by looking ahead to the line's
// end: first in the text the caller has in memory, then through the lookahead.
class PieceBuilder {
  public:
    PieceBuilder(KeyMatcher& matcher, SelectedLineSink& sink, LineLookahead& lookahead)
        : matcher_(matcher), sink_(sink), lookahead_(lookahead) {}

    // Takes length bytes at data. The text the caller has read goes on in memory up to ahead
    // (at or after data + length); after ahead comes what the lookahead reads.
    FeedResult Feed(const char* data, std::size_t length, const char* ahead);
    // The end of the file: an open piece is a last line without LF.
    FeedResult Finish();
    bool AtPieceStart() const { return length_ == 0; }
    // Characters taken into the open piece.
    int PieceLength() const { return length_; }

    // The encoding of the open line, which callers that pass over text unseen must keep right:
    // Settle at the line's first byte above ASCII (from, with ahead as for Feed), and LineSkipped
    // when the rest of a line, its LF included, was passed over.
    LineEncoding Encoding() const { return encoding_; }
    void Settle(const char* from, const char* ahead);
    void LineSkipped();

  private:
    FeedResult Take(char c);
    FeedResult TakeUtf8(unsigned char byte);
    bool Complete(bool endsWithLineFeed);

    KeyMatcher& matcher_;
    SelectedLineSink& sink_;
    LineLookahead& lookahead_;
    char piece_[kPieceLimit + 1];
    int length_ = 0;     // characters taken into the open piece, NULs included
    int firstNul_ = -1;  // where the text of the open piece ends early
    LineEncoding encoding_ = LineEncoding::Undecided;
    charset::Utf8Decoder decoder_;  // of a UTF-8 line
};

}  // namespace almanac::dayscan
