#include "almanac/dayscan_pieces.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace almanac::dayscan {
namespace {

// The bytes a piece takes as they are, with nothing to look at: in a Windows-1252 line, and in a
// line that is ASCII so far or UTF-8.
constexpr std::array<bool, 256> PlainBytes(bool aboveAscii) {
    std::array<bool, 256> plain{};
    for (int b = 0; b < 256; ++b)
        plain[b] = b != '\r' && b != '\n' && b != kCtrlZ && b != '\0' && (aboveAscii || b < 0x80);
    return plain;
}
constexpr std::array<bool, 256> kPlainIn1252 = PlainBytes(true);
constexpr std::array<bool, 256> kPlainInAscii = PlainBytes(false);

#if !defined(__SSE2__)
// Bit 7 of each of eight bytes that PlainBytes(aboveAscii) does not hold, and of no other.
std::uint64_t NotPlainBytes(std::uint64_t x, bool aboveAscii) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHigh = kOnes * 0x80;
    const auto isByte = [x](unsigned char value) {
        const std::uint64_t y = x ^ (kOnes * value);
        return ~(((y & ~kHigh) + ~kHigh) | y) & kHigh;
    };
    const std::uint64_t special = isByte('\r') | isByte('\n') | isByte(kCtrlZ) | isByte('\0');
    return aboveAscii ? special : special | (x & kHigh);
}
#endif

}  // namespace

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
    if (encoding_ != LineEncoding::Undecided)
        return;
    // Most Windows-1252 lines fail at once: a byte that begins no UTF-8 sequence, or a letter
    // followed by a byte that continues none.
    const auto lead = static_cast<unsigned char>(*from);
    if (lead < 0xC2 || lead > 0xF4 ||
        (from + 1 < ahead && (static_cast<unsigned char>(from[1]) & 0xC0) != 0x80)) {
        encoding_ = LineEncoding::Windows1252;
        return;
    }
    // Settled at a byte above ASCII, a valid line holds a multi-byte character.
    encoding_ =
        RestIsUtf8(from, ahead, lookahead_) ? LineEncoding::Utf8 : LineEncoding::Windows1252;
}

void PieceBuilder::LineSkipped() {
    encoding_ = LineEncoding::Undecided;
}

// A byte that is not plain: a CR, an LF, a Ctrl-Z, a NUL, or one that settles its line.
FeedResult PieceBuilder::Take(char c) {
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
    const char* p = data;
    const char* const end = data + length;
    while (p < end) {
        // Most bytes are taken as they are, as fast as they can be copied: all but CR, LF,
        // Ctrl-Z and NUL, and in a line not known to be Windows-1252 those above ASCII.
        if (!decoder_.Open()) {
            const bool* plain =
                encoding_ == LineEncoding::Windows1252 ? kPlainIn1252.data() : kPlainInAscii.data();
            int taken = length_;
            const auto room = static_cast<std::size_t>(kPieceLimit - taken);
            const char* const stop = static_cast<std::size_t>(end - p) > room ? p + room : end;
            // Sixteen or eight at a time while no byte of them needs a look.
            const bool aboveAsciiPlain = encoding_ == LineEncoding::Windows1252;
#if defined(__SSE2__)
            const __m128i highMask = _mm_set1_epi8(aboveAsciiPlain ? 0 : static_cast<char>(0x80));
            while (stop - p >= 16) {
                const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(piece_ + taken), sixteen);
                const __m128i special =
                    _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(sixteen, _mm_set1_epi8('\r')),
                                              _mm_cmpeq_epi8(sixteen, _mm_set1_epi8('\n'))),
                                 _mm_or_si128(_mm_cmpeq_epi8(sixteen, _mm_set1_epi8(kCtrlZ)),
                                              _mm_cmpeq_epi8(sixteen, _mm_setzero_si128())));
                const auto notPlain = static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_or_si128(special, _mm_and_si128(sixteen, highMask))));
                if (notPlain != 0) {
                    const int plainCount = __builtin_ctz(notPlain);
                    taken += plainCount;
                    p += plainCount;
                    break;
                }
                taken += 16;
                p += 16;
            }
#else
            while (stop - p >= 8) {
                std::uint64_t eight;
                std::memcpy(&eight, p, 8);
                std::memcpy(piece_ + taken, &eight, 8);
                const std::uint64_t notPlain = NotPlainBytes(eight, aboveAsciiPlain);
                if (notPlain != 0) {
                    const int plainCount = __builtin_ctzll(notPlain) / 8;
                    taken += plainCount;
                    p += plainCount;
                    break;
                }
                taken += 8;
                p += 8;
            }
#endif
            while (p < stop && plain[static_cast<unsigned char>(*p)]) piece_[taken++] = *p++;
            length_ = taken;
            if (taken == kPieceLimit) {
                if (!Complete(false))
                    return FeedResult::Stopped;
                continue;
            }
            if (p == end)
                break;
        }
        const char c = *p;
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && encoding_ == LineEncoding::Undecided)
            Settle(p, ahead);
        ++p;
        const FeedResult result =
            encoding_ == LineEncoding::Utf8 && (byte >= 0x80 || decoder_.Open()) ? TakeUtf8(byte)
                                                                                 : Take(c);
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
