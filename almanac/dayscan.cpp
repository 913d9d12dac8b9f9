#include "almanac/dayscan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "almanac/dayscan_filter.h"
#include "almanac/dayscan_paths.h"
#include "almanac/dayscan_pieces.h"
#include "almanac/dayscan_source.h"

namespace almanac {
namespace dayscan {
namespace {

constexpr std::size_t kPage = 4096;

ScanOutcome OutcomeOf(FeedResult result) {
    return result == FeedResult::Stopped ? ScanOutcome::Stopped : ScanOutcome::Finished;
}

// Every byte through the line rules: for an empty key, which selects every piece, and as the
// yardstick for the fast scan.
ScanOutcome ScanPlain(DayFileSource& source, PieceBuilder& builder, std::size_t chunkSize) {
    AlignedBuffer buffer;
    if (!buffer.Reserve(chunkSize))
        return ScanOutcome::Missing;  // without memory the file cannot be read at all
    for (;;) {
        const std::size_t n = source.Read(buffer.data(), chunkSize);
        if (n == 0)
            return OutcomeOf(builder.Finish());
        const FeedResult result = builder.Feed(buffer.data(), n, buffer.data() + n);
        if (result != FeedResult::More)
            return OutcomeOf(result);
    }
}

// The first byte above ASCII at or after from and before to, or to.
const char* FirstAboveAscii(const char* from, const char* to) {
    const char* p = from;
    for (; to - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if ((word & 0x8080808080808080ULL) != 0)
            break;
    }
    while (p < to && static_cast<unsigned char>(*p) < 0x80) ++p;
    return p;
}

// The LF or Ctrl-Z that ends the line around `from`, or null when the line goes on past `end`.
const char* FindLineEnd(const char* from, const char* end) {
    const auto* lineFeed = static_cast<const char*>(std::memchr(from, '\n', end - from));
    const char* limit = lineFeed != nullptr ? lineFeed : end;
    const auto* ctrlZ = static_cast<const char*>(std::memchr(from, kCtrlZ, limit - from));
    return ctrlZ != nullptr ? ctrlZ : lineFeed;
}

// The fast scan. The text goes through in chunks; the filter finds the positions where a key
// really stands in the raw text, in either encoding, or a CR or a Ctrl-Z stands, and only their
// lines are given whole to the line rules. The rest of the text is never looked at byte by byte.
// Pieces and encodings begin afresh at every LF, so a line given whole comes out exactly as if
// every byte had gone through.
//
// A line still open at the end of a chunk is kept and looked at again with the next chunk, so
// that a key across the seam is seen. A line too long to keep is taken piece by piece: its pieces
// follow one another every 1023 bytes, as long as no CR stands in them, and a CR is flagged. So
// the filter still decides which pieces the line rules see, and only the open piece at the end
// of a chunk is kept.
class FastScan {
  public:
    FastScan(DayFileSource& source, PieceBuilder& builder, KeyMatcher& matcher, FilterPlan& plan,
             SelectedLineSink& sink, BlockFinder finder, const ScanTuning& tuning)
        : plain_(plan.matchesEverything || plan.tooManyKeys),
          source_(source),
          builder_(builder),
          matcher_(matcher),
          plan_(plan),
          sink_(sink),
          finder_(finder),
          tuning_(tuning) {}

    ScanOutcome Run();

  private:
    struct Pass {
        FeedResult result;
        const char* openLine;  // start of the line still open at the end of the text
    };

    struct LongLinePass {
        FeedResult result;
        const char* rest;  // after the line's LF, or the start of the piece open at the end
        bool lineEnded;
    };

    Pass ScanLines(const char* from, const char* end);
    LongLinePass ScanLongLine(const char* from, const char* end);
    const char* NextFlagged(const char* from, const char* to);
    bool Narrow();
    Pass FeedWhole(const char* from, const char* end);

    // Keys the filter cannot take: every byte goes through the line rules until the sink narrows
    // them to keys it can.
    bool plain_;
    bool atLineStart_ = true;  // the text fed so far ends with an LF
    DayFileSource& source_;
    PieceBuilder& builder_;
    KeyMatcher& matcher_;
    FilterPlan& plan_;
    SelectedLineSink& sink_;
    BlockFinder finder_;
    const ScanTuning& tuning_;
};

ScanOutcome FastScan::Run() {
    const std::size_t keepRoom = (tuning_.carryLimit + kPage - 1) / kPage * kPage;
    AlignedBuffer buffer;
    if (!buffer.Reserve(keepRoom + tuning_.chunkSize + kFilterOverread))
        return ScanOutcome::Missing;  // without memory the file cannot be read at all
    // Reads go to a page boundary; the kept text goes just before it.
    char* const area = buffer.data() + keepRoom;
    std::size_t kept = 0;
    bool inLongLine = false;
    for (;;) {
        const std::size_t n = source_.Read(area, tuning_.chunkSize);
        if (n == 0) {
            // The kept text is the end of the last line, which has no LF.
            FeedResult result = builder_.Feed(area - kept, kept, area);
            if (result == FeedResult::More)
                result = builder_.Finish();
            return OutcomeOf(result);
        }
        const char* from = area - kept;
        const char* const end = area + n;
        std::memset(area + n, 0, kFilterOverread);
        kept = 0;
        const char* open = nullptr;  // start of the text to keep for the next chunk
        // A chunk read plain is done with even when the keys narrow in it.
        const bool plainChunk = plain_;
        if (plainChunk) {
            const Pass pass = FeedWhole(from, end);
            if (pass.result != FeedResult::More)
                return OutcomeOf(pass.result);
            open = pass.openLine;
        } else if (inLongLine) {
            const LongLinePass pass = ScanLongLine(from, end);
            if (pass.result != FeedResult::More)
                return OutcomeOf(pass.result);
            inLongLine = !pass.lineEnded;
            if (inLongLine)
                open = pass.rest;
            from = pass.rest;
        }
        if (!plainChunk && !inLongLine) {
            const Pass pass = ScanLines(from, end);
            if (pass.result != FeedResult::More)
                return OutcomeOf(pass.result);
            open = pass.openLine;
            if (static_cast<std::size_t>(end - open) > tuning_.carryLimit) {
                const LongLinePass longPass = ScanLongLine(open, end);
                if (longPass.result != FeedResult::More)
                    return OutcomeOf(longPass.result);
                inLongLine = true;
                open = longPass.rest;
            }
        }
        std::memmove(area - (end - open), open, end - open);
        kept = static_cast<std::size_t>(end - open);
    }
}

// The text up to its last LF through the line rules, and then the sink's narrower keys, which the
// rest of the text is filtered with when the filter takes them. The rest of the last line is
// kept, unless it is too long to keep: then it goes through as well, and the keys wait for the
// next LF.
FastScan::Pass FastScan::FeedWhole(const char* from, const char* end) {
    const auto* lastLineFeed = static_cast<const char*>(memrchr(from, '\n', end - from));
    const char* upTo = lastLineFeed != nullptr ? lastLineFeed + 1 : from;
    if (static_cast<std::size_t>(end - upTo) > tuning_.carryLimit)
        upTo = end;
    const FeedResult result = builder_.Feed(from, upTo - from, end);
    if (result != FeedResult::More)
        return {result, nullptr};
    if (upTo > from)
        atLineStart_ = upTo[-1] == '\n';
    if (atLineStart_ && !Narrow())
        return {FeedResult::Stopped, nullptr};
    plain_ = plain_ && (plan_.matchesEverything || plan_.tooManyKeys);
    return {FeedResult::More, upTo};
}

// Takes the sink's narrower keys, between two lines. False when there are none left: nothing more
// can be selected. Flags the old plan gave for the rest of a block are still looked at, and the
// matcher turns away what the new keys do not select.
bool FastScan::Narrow() {
    const std::optional<std::span<const std::string_view>> keys = sink_.NarrowedKeys();
    if (!keys)
        return true;
    FilterPlan plan = MakeFilterPlan(*keys);
    // Keys beyond what the filter takes keep the old plan, which flags all they could select.
    if (plan.matchesEverything || plan.tooManyKeys)
        return true;
    matcher_ = KeyMatcher(*keys);
    plan_ = std::move(plan);
    return !plan_.keys.empty();
}

// The first position at or after `from` and before `to` that the filter flags, or `to`.
const char* FastScan::NextFlagged(const char* from, const char* to) {
    const char* next = from;
    while (next < to) {
        const CandidateBlock block = finder_(plan_, from, next, to);
        if (block.start >= to)
            return to;
        std::uint64_t mask = block.mask;
        if (to - block.start < 64)
            mask &= (std::uint64_t{1} << (to - block.start)) - 1;
        if (mask != 0)
            return block.start + __builtin_ctzll(mask);
        next = block.start + 64;
    }
    return to;
}

// The raw end of the piece that has `taken` characters and goes on at `from`: after the 1023rd
// character (a CR is no character) or after the LF. Null when `to` comes first. A Ctrl-Z needs
// no stop here: the line rules end the file at it.
const char* PieceEnd(const char* from, const char* to, int taken) {
    const char* p = from;
    while (p < to) {
        // Up to the next CR or LF every byte is a character of the piece.
        const std::size_t room = static_cast<std::size_t>(kPieceLimit - taken);
        const char* limit = static_cast<std::size_t>(to - p) > room ? p + room : to;
        const auto* lineFeed = static_cast<const char*>(std::memchr(p, '\n', limit - p));
        const char* upTo = lineFeed != nullptr ? lineFeed : limit;
        const auto* carriageReturn = static_cast<const char*>(std::memchr(p, '\r', upTo - p));
        const char* special = carriageReturn != nullptr ? carriageReturn : upTo;
        taken += static_cast<int>(special - p);
        if (taken == kPieceLimit)
            return special;
        if (special == to)
            return nullptr;
        if (*special == '\n')
            return special + 1;
        p = special + 1;
    }
    return nullptr;
}

FastScan::LongLinePass FastScan::ScanLongLine(const char* from, const char* end) {
    const auto* lineFeed = static_cast<const char*>(std::memchr(from, '\n', end - from));
    const char* const stop = lineFeed != nullptr ? lineFeed + 1 : end;
    // Pieces are passed over by their bytes, which are their characters while the line is ASCII
    // or Windows-1252. So the line's encoding is settled at its first byte above ASCII, and a
    // UTF-8 line goes through the line rules whole.
    if (builder_.Encoding() == LineEncoding::Undecided) {
        const char* high = FirstAboveAscii(from, stop);
        if (high != stop)
            builder_.Settle(high, end);
    }
    if (builder_.Encoding() == LineEncoding::Utf8)
        return {builder_.Feed(from, stop - from, end), stop, lineFeed != nullptr};
    const char* at = from;
    // A piece begun in an earlier chunk, when the text to keep was too long, is finished first.
    if (!builder_.AtPieceStart()) {
        const char* pieceEnd = PieceEnd(at, stop, builder_.PieceLength());
        const char* upTo = pieceEnd != nullptr ? pieceEnd : stop;
        const FeedResult result = builder_.Feed(at, upTo - at, end);
        if (result != FeedResult::More || pieceEnd == nullptr)
            return {result, stop, lineFeed != nullptr};
        at = upTo;
    }
    for (;;) {
        // Here a piece starts. Whole pieces before the next flagged position hold no key, no CR
        // and no Ctrl-Z: they are passed over.
        const char* flagged = NextFlagged(at, stop);
        at += static_cast<std::size_t>(flagged - at) / kPieceLimit * kPieceLimit;
        if (flagged == stop)
            break;
        const char* pieceEnd = PieceEnd(at, stop, 0);
        if (pieceEnd == nullptr)
            break;  // the piece goes on into the next chunk
        const FeedResult result = builder_.Feed(at, pieceEnd - at, end);
        if (result != FeedResult::More)
            return {result, nullptr, false};
        at = pieceEnd;
    }
    // What is left is less than a piece without a flagged position: the end of the line, which
    // selects nothing, or the piece still open, which is kept unless it is too long to keep.
    if (lineFeed != nullptr) {
        builder_.LineSkipped();
        return {FeedResult::More, stop, true};
    }
    if (static_cast<std::size_t>(end - at) > tuning_.carryLimit) {
        const FeedResult result = builder_.Feed(at, end - at, end);
        return {result, end, false};
    }
    return {FeedResult::More, at, false};
}

FastScan::Pass FastScan::ScanLines(const char* from, const char* end) {
    const char* lineStart = from;  // everything before it has been dealt with
    const char* next = from;
    while (next < end) {
        const CandidateBlock block = finder_(plan_, lineStart, next, end);
        if (block.start >= end)
            break;
        std::uint64_t mask = block.mask;
        if (end - block.start < 64)
            mask &= (std::uint64_t{1} << (end - block.start)) - 1;
        while (mask != 0) {
            const char* at = block.start + __builtin_ctzll(mask);
            mask &= mask - 1;
            if (at < lineStart)
                continue;
            const auto* before = static_cast<const char*>(memrchr(lineStart, '\n', at - lineStart));
            const char* start = before != nullptr ? before + 1 : lineStart;
            const char* stop = FindLineEnd(at, end);
            if (stop == nullptr)
                return {FeedResult::More, start};
            const FeedResult result = builder_.Feed(start, stop + 1 - start, end);
            if (result != FeedResult::More)
                return {result, nullptr};
            if (!Narrow())
                return {FeedResult::Stopped, nullptr};
            lineStart = stop + 1;
        }
        next = std::max(block.start + 64, lineStart);
    }
    const auto* lastLineFeed = static_cast<const char*>(memrchr(lineStart, '\n', end - lineStart));
    return {FeedResult::More, lastLineFeed != nullptr ? lastLineFeed + 1 : lineStart};
}

}  // namespace

bool PathAvailable(ScanPath path) {
    switch (path) {
        case ScanPath::Automatic:
        case ScanPath::Plain:
        case ScanPath::Portable:
            return true;
#if defined(__x86_64__) || defined(__i386__)
        case ScanPath::Sse2:
            return __builtin_cpu_supports("sse2");
        case ScanPath::Avx2:
            return __builtin_cpu_supports("avx2");
        case ScanPath::Avx512:
            return __builtin_cpu_supports("avx512bw");
#else
        case ScanPath::Sse2:
        case ScanPath::Avx2:
        case ScanPath::Avx512:
            return false;
#endif
    }
    return false;
}

const char* PathName(ScanPath path) {
    switch (path) {
        case ScanPath::Automatic:
            return "automatic";
        case ScanPath::Plain:
            return "plain";
        case ScanPath::Portable:
            return "portable";
        case ScanPath::Sse2:
            return "sse2";
        case ScanPath::Avx2:
            return "avx2";
        case ScanPath::Avx512:
            return "avx512";
    }
    return "?";
}

BlockFinder FinderFor(ScanPath path) {
    switch (path) {
#if defined(__x86_64__) || defined(__i386__)
        case ScanPath::Avx512:
            return FindBlockAvx512;
        case ScanPath::Avx2:
            return FindBlockAvx2;
        case ScanPath::Sse2:
            return FindBlockSse2;
#endif
        default:
            return FindBlockPortable;
    }
}

ScanPath ChosenPath(const FilterPlan& plan, ScanPath requested) {
    if (requested == ScanPath::Plain || plan.matchesEverything || plan.tooManyKeys)
        return ScanPath::Plain;
    if (requested != ScanPath::Automatic)
        return PathAvailable(requested) ? requested : ScanPath::Portable;
    if (PathAvailable(ScanPath::Avx512))
        return ScanPath::Avx512;
    if (PathAvailable(ScanPath::Avx2))
        return ScanPath::Avx2;
    if (PathAvailable(ScanPath::Sse2))
        return ScanPath::Sse2;
    return ScanPath::Portable;
}

ScanOutcome ScanDayFileTuned(const char* fileName, std::span<const std::string_view> keys,
                             SelectedLineSink& sink, const ScanTuning& tuning) {
    DayFileSource source;
    if (!source.Open(fileName))
        return ScanOutcome::Missing;
    KeyMatcher matcher(keys);
    PieceBuilder builder(matcher, sink, source);
    FilterPlan plan = MakeFilterPlan(keys);
    const ScanPath path = ChosenPath(plan, tuning.path);
    const std::size_t chunkSize = std::max<std::size_t>(tuning.chunkSize, 16);
    if (tuning.path == ScanPath::Plain)
        return ScanPlain(source, builder, chunkSize);
    // No piece can hold any of the keys: nothing would be selected.
    if (path != ScanPath::Plain && plan.keys.empty())
        return ScanOutcome::Finished;
    ScanTuning effective = tuning;
    effective.chunkSize = chunkSize;
    // The plain path as well, on keys the filter cannot take, which the sink may narrow.
    const ScanPath finderPath = path == ScanPath::Plain ? ChosenPath({}, tuning.path) : path;
    return FastScan(source, builder, matcher, plan, sink, FinderFor(finderPath), effective).Run();
}

}  // namespace dayscan

ScanOutcome ScanDayFile(const char* fileName, std::span<const std::string_view> keys,
                        SelectedLineSink& sink) {
    return dayscan::ScanDayFileTuned(fileName, keys, sink, dayscan::ScanTuning{});
}

}  // namespace almanac
