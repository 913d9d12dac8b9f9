// The exact line rules of a day file: CRs dropped, pieces of at most 1023 characters or through
// the LF, Ctrl-Z as the end of the file, a NUL ending the text of its piece. Every way of scanning
// a day file ends up here for the lines it cannot rule out, so this is the one place where the
// rules live.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "almanac/dayscan.h"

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

enum class FeedResult {
    More,       // everything fed was taken; the current piece may still be open
    EndOfFile,  // a Ctrl-Z ended the file (the open piece has been delivered)
    Stopped,    // the sink asked to stop
};

// Builds pieces out of the text it is fed, in as many parts as the caller likes, and hands every
// selected piece to the sink.
class PieceBuilder {
  public:
    PieceBuilder(KeyMatcher& matcher, SelectedLineSink& sink) : matcher_(matcher), sink_(sink) {}

    FeedResult Feed(const char* data, std::size_t length);
    // The end of the file: an open piece is a last line without LF.
    FeedResult Finish();
    bool AtPieceStart() const { return length_ == 0; }
    // Characters taken into the open piece.
    int PieceLength() const { return length_; }

  private:
    bool Complete(bool endsWithLineFeed);

    KeyMatcher& matcher_;
    SelectedLineSink& sink_;
    char piece_[kPieceLimit + 1];
    int length_ = 0;     // characters taken into the open piece, NULs included
    int firstNul_ = -1;  // where the text of the open piece ends early
};

}  // namespace almanac::dayscan
