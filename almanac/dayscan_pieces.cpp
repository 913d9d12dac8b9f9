#include "almanac/dayscan_pieces.h"

#include <algorithm>

namespace almanac::dayscan {

KeyMatcher::KeyMatcher(std::span<const std::string_view> keys) : keys_(keys) {
    matchesEverything_ =
        std::any_of(keys.begin(), keys.end(), [](std::string_view key) { return key.empty(); });
}

bool KeyMatcher::Matches(const char* text, std::size_t length) {
    if (matchesEverything_)
        return true;
    if (keys_.empty())
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        upper_[i] = static_cast<char>(charset::kUpper1252[static_cast<unsigned char>(text[i])]);
    }
    const std::string_view upper(upper_, length);
    return std::any_of(keys_.begin(), keys_.end(), [&](std::string_view key) {
        return upper.find(key) != std::string_view::npos;
    });
}

const char* ValidateLine(charset::Utf8Validator& validator, const char* from, const char* end) {
    for (const char* p = from; p < end; ++p) {
        if (*p == '\n' || *p == kCtrlZ)
            return p;
        if (!validator.Feed(std::string_view(p, 1)))
            return nullptr;
    }
    return end;
}

bool RestIsUtf8(const char* from, const char* ahead, LineLookahead& lookahead) {
    charset::Utf8Validator validator;
    const char* const lineEnd = ValidateLine(validator, from, ahead);
    if (lineEnd == nullptr)
        return false;
    return lineEnd < ahead ? validator.Complete() : lookahead.RestOfLineIsUtf8(validator);
}

void PieceBuilder::Settle(const char* from, const char* ahead) {
    // Settled at a byte above ASCII, a valid line holds a multi-byte character.
    if (encoding_ == LineEncoding::Undecided) {
        encoding_ =
            RestIsUtf8(from, ahead, lookahead_) ? LineEncoding::Utf8 : LineEncoding::Windows1252;
    }
}

void PieceBuilder::LineSkipped() {
    encoding_ = LineEncoding::Undecided;
}

// Every byte of most lines comes this way, so it is kept inline in the loop.
[[gnu::always_inline]] inline FeedResult PieceBuilder::Take(char c) {
    if (c == '\r')
        return FeedResult::More;
    if (c == kCtrlZ)
        return Finish() == FeedResult::Stopped ? FeedResult::Stopped : FeedResult::EndOfFile;
    if (c == '\0' && firstNul_ < 0)
        firstNul_ = length_;
    piece_[length_++] = c;
    if (c == '\n' || length_ == kPieceLimit) {
        if (c == '\n')
            encoding_ = LineEncoding::Undecided;
        if (!Complete(c == '\n'))
            return FeedResult::Stopped;
    }
    return FeedResult::More;
}

FeedResult PieceBuilder::Feed(const char* data, std::size_t length, const char* ahead) {
    for (std::size_t i = 0; i < length; ++i) {
        const char c = data[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || decoder_.Open()) [[unlikely]] {
            if (encoding_ == LineEncoding::Undecided)
                Settle(data + i, ahead);
            if (encoding_ == LineEncoding::Utf8) {
                const FeedResult result = TakeUtf8(byte);
                if (result != FeedResult::More)
                    return result;
                continue;
            }
        }
        const FeedResult result = Take(c);
        if (result != FeedResult::More)
            return result;
    }
    return FeedResult::More;
}

// One byte of a UTF-8 line; a character is taken when its last byte comes. A sequence that breaks
// (the file changed since the line was settled) gives '?' per byte, as a conversion does.
FeedResult PieceBuilder::TakeUtf8(unsigned char byte) {
    char out[4];  // a broken sequence of three bytes and the byte that broke it
    int count = 0;
    decoder_.Feed(byte, [&](char32_t codePoint) {
        const int converted =
            codePoint == charset::Utf8Decoder::kMalformed ? -1 : charset::ByteFor1252(codePoint);
        out[count++] = converted < 0 ? '?' : static_cast<char>(converted);
    });
    for (int k = 0; k < count; ++k) {
        const FeedResult result = Take(out[k]);
        if (result != FeedResult::More)
            return result;
    }
    return FeedResult::More;
}

FeedResult PieceBuilder::Finish() {
    // A sequence left open by a file that changed since its line was settled.
    if (decoder_.Open()) {
        int count = 0;
        decoder_.Finish([&count](char32_t) { ++count; });
        for (int k = 0; k < count; ++k) {
            const FeedResult result = Take('?');
            if (result != FeedResult::More)
                return result;
        }
    }
    if (length_ == 0)
        return FeedResult::More;
    return Complete(false) ? FeedResult::More : FeedResult::Stopped;
}

bool PieceBuilder::Complete(bool endsWithLineFeed) {
    // The text is what strlen sees; the count is the same, or the whole piece with its LF.
    const int text = firstNul_ >= 0 ? firstNul_ : length_ - (endsWithLineFeed ? 1 : 0);
    const int counted = firstNul_ >= 0 ? firstNul_ : length_;
    length_ = 0;
    firstNul_ = -1;
    if (!matcher_.Matches(piece_, static_cast<std::size_t>(text)))
        return true;
    return sink_.SelectedLine(std::string_view(piece_, static_cast<std::size_t>(text)), counted);
}

}  // namespace almanac::dayscan
