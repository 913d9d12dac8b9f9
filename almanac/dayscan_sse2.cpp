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
    __m128i firstFold, firstValue, secondFold, secondValue;
    int first, second;
};

ALMIKO_SSE2 inline __m128i Load(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

ALMIKO_SSE2 inline __m128i Holds(const char* p, const __m128i& fold, const __m128i& value) {
    return _mm_cmpeq_epi8(_mm_or_si128(Load(p), fold), value);
}

// kKeys is the number of keys when it is small enough to unroll for, otherwise 0.
template <int kKeys>
ALMIKO_SSE2 inline std::uint32_t FlagsOf16(const char* p, const VectorKey* keys, int count) {
    const __m128i here = Load(p);
    __m128i flags = _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi8(Load(p + 1), _mm_set1_epi8('\n')),
                                                  _mm_cmpeq_epi8(here, _mm_set1_epi8('\r'))),
                                 _mm_cmpeq_epi8(here, _mm_set1_epi8(0x1A)));
    const int n = kKeys > 0 ? kKeys : count;
#pragma GCC unroll 6
    for (int k = 0; k < n; ++k) {
        const VectorKey& key = keys[k];
        flags = _mm_or_si128(flags,
                             _mm_and_si128(Holds(p + key.first, key.firstFold, key.firstValue),
                                           Holds(p + key.second, key.secondFold, key.secondValue)));
    }
    return static_cast<std::uint32_t>(_mm_movemask_epi8(flags));
}

template <int kKeys>
ALMIKO_SSE2 CandidateBlock Find(const FilterPlan& plan, const VectorKey* keys, const char* floor,
                                const char* from, const char* to) {
    const int count = static_cast<int>(plan.keys.size());
    for (const char* start = from; start < to; start += 64) {
        std::uint64_t mask = std::uint64_t{FlagsOf16<kKeys>(start, keys, count)} |
                             (std::uint64_t{FlagsOf16<kKeys>(start + 16, keys, count)} << 16) |
                             (std::uint64_t{FlagsOf16<kKeys>(start + 32, keys, count)} << 32) |
                             (std::uint64_t{FlagsOf16<kKeys>(start + 48, keys, count)} << 48);
        if (mask != 0) [[unlikely]] {
            mask = KeepNeeded(plan, floor, start, mask, to);
            if (mask != 0)
                return {start, mask};
        }
    }
    return {to, 0};
}

}  // namespace

ALMIKO_SSE2 CandidateBlock FindBlockSse2(const FilterPlan& plan, const char* floor,
                                         const char* from, const char* to) {
    VectorKey keys[kMaxFilterKeys];
    const int count = static_cast<int>(plan.keys.size());
    for (int k = 0; k < count && k < kMaxFilterKeys; ++k) {
        const KeyAnchors& a = plan.keys[k];
        keys[k] = {_mm_set1_epi8(static_cast<char>(a.firstFold)),
                   _mm_set1_epi8(static_cast<char>(a.firstValue)),
                   _mm_set1_epi8(static_cast<char>(a.secondFold)),
                   _mm_set1_epi8(static_cast<char>(a.secondValue)),
                   a.first,
                   a.second};
    }
    switch (count) {
        case 1:
            return Find<1>(plan, keys, floor, from, to);
        case 2:
            return Find<2>(plan, keys, floor, from, to);
        case 3:
            return Find<3>(plan, keys, floor, from, to);
        case 4:
            return Find<4>(plan, keys, floor, from, to);
        case 5:
            return Find<5>(plan, keys, floor, from, to);
        case 6:
            return Find<6>(plan, keys, floor, from, to);
        default:
            return Find<0>(plan, keys, floor, from, to);
    }
}

}  // namespace almanac::dayscan
#endif
