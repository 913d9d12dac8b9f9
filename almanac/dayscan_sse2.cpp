// The candidate filter on 16-byte vectors, for processors without AVX2.
#include "almanac/dayscan_filter.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>

// Only these functions use the instructions; the standard library's inline functions that the
// file calls stay compiled for every processor.
#define ALMIKO_SSE2 __attribute__((target("sse2")))

namespace almanac::dayscan {
namespace {

struct VectorKey {
    __m128i firstLow, firstHigh, secondLow, secondHigh;
    int first, second;
};

ALMIKO_SSE2 inline __m128i Load(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

template <int kKeys>
ALMIKO_SSE2 inline std::uint32_t FlagsOf16(const char* p, const VectorKey* keys, int count) {
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i ctrlZ = _mm_set1_epi8(0x1A);
    const __m128i here = Load(p);
    const __m128i next = Load(p + 1);
    __m128i flags =
        _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(here, cr)),
                     _mm_cmpeq_epi8(here, ctrlZ));
    const int n = kKeys > 0 ? kKeys : count;
    for (int k = 0; k < n; ++k) {
        const VectorKey& key = keys[k];
        const __m128i a = Load(p + key.first);
        const __m128i b = Load(p + key.second);
        const __m128i atFirst =
            _mm_or_si128(_mm_cmpeq_epi8(a, key.firstLow), _mm_cmpeq_epi8(a, key.firstHigh));
        const __m128i atSecond =
            _mm_or_si128(_mm_cmpeq_epi8(b, key.secondLow), _mm_cmpeq_epi8(b, key.secondHigh));
        flags = _mm_or_si128(flags, _mm_and_si128(atFirst, atSecond));
    }
    return static_cast<std::uint32_t>(_mm_movemask_epi8(flags));
}

template <int kKeys>
ALMIKO_SSE2 CandidateBlock Find(const VectorKey* keys, int count, const char* from,
                                const char* to) {
    for (const char* start = from; start < to; start += 64) {
        const std::uint64_t mask =
            std::uint64_t{FlagsOf16<kKeys>(start, keys, count)} |
            (std::uint64_t{FlagsOf16<kKeys>(start + 16, keys, count)} << 16) |
            (std::uint64_t{FlagsOf16<kKeys>(start + 32, keys, count)} << 32) |
            (std::uint64_t{FlagsOf16<kKeys>(start + 48, keys, count)} << 48);
        if (mask != 0)
            return {start, mask};
    }
    return {to, 0};
}

}  // namespace

ALMIKO_SSE2 CandidateBlock FindBlockSse2(const FilterPlan& plan, const char* from, const char* to) {
    VectorKey keys[kMaxFilterKeys];
    const int count = static_cast<int>(plan.keys.size());
    for (int k = 0; k < count && k < kMaxFilterKeys; ++k) {
        const KeyAnchors& a = plan.keys[k];
        keys[k] = {_mm_set1_epi8(static_cast<char>(a.firstBytes[0])),
                   _mm_set1_epi8(static_cast<char>(a.firstBytes[1])),
                   _mm_set1_epi8(static_cast<char>(a.secondBytes[0])),
                   _mm_set1_epi8(static_cast<char>(a.secondBytes[1])),
                   a.first,
                   a.second};
    }
    switch (count) {
        case 1:
            return Find<1>(keys, count, from, to);
        case 2:
            return Find<2>(keys, count, from, to);
        case 3:
            return Find<3>(keys, count, from, to);
        case 4:
            return Find<4>(keys, count, from, to);
        default:
            return Find<0>(keys, count, from, to);
    }
}

}  // namespace almanac::dayscan
#endif
