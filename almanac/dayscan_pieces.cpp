#include "almanac/dayscan_pieces.h"

#include <algorithm>

#include "charset/charset.h"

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

FeedResult PieceBuilder::Feed(const char* data, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        const char c = data[i];
        if (c == '\r')
            continue;
        if (c == kCtrlZ)
            return Finish() == FeedResult::Stopped ? FeedResult::Stopped : FeedResult::EndOfFile;
        if (c == '\0' && firstNul_ < 0)
            firstNul_ = length_;
        piece_[length_++] = c;
        if (c == '\n' || length_ == kPieceLimit) {
            if (!Complete(c == '\n'))
                return FeedResult::Stopped;
        }
    }
    return FeedResult::More;
}

FeedResult PieceBuilder::Finish() {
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
