// The candidate filter on 32-byte vectors; it runs only when the processor has AVX2.
#include "almanac/dayscan_filter.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// Only these functions use the instructions; the standard library's inline functions that the
// file calls stay compiled for every processor.
#define ALMIKO_AVX2 __attribute__((target("avx2")))

namespace almanac::dayscan {
namespace {

struct VectorKey {
    __m256i firstFold, firstValue, secondFold, secondValue;
    int first, second;
};

ALMIKO_AVX2 inline __m256i Load(const char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

ALMIKO_AVX2 inline __m256i Holds(const char* p, const __m256i& fold, const __m256i& value) {
    return _mm256_cmpeq_epi8(_mm256_or_si256(Load(p), fold), value);
}

// kKeys is the number of keys when it is small enough to unroll for, otherwise 0.
template <int kKeys>
ALMIKO_AVX2 inline std::uint32_t FlagsOf32(const char* p, const VectorKey* keys, int count) {
    const __m256i here = Load(p);
    __m256i flags =
        _mm256_or_si256(_mm256_andnot_si256(_mm256_cmpeq_epi8(Load(p + 1), _mm256_set1_epi8('\n')),
                                            _mm256_cmpeq_epi8(here, _mm256_set1_epi8('\r'))),
                        _mm256_cmpeq_epi8(here, _mm256_set1_epi8(0x1A)));
    const int n = kKeys > 0 ? kKeys : count;
#pragma GCC unroll 6
    for (int k = 0; k < n; ++k) {
        const VectorKey& key = keys[k];
        flags = _mm256_or_si256(
            flags, _mm256_and_si256(Holds(p + key.first, key.firstFold, key.firstValue),
                                    Holds(p + key.second, key.secondFold, key.secondValue)));
    }
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(flags));
}

template <int kKeys>
ALMIKO_AVX2 CandidateBlock Find(const FilterPlan& plan, const VectorKey* keys, const char* floor,
                                const char* from, const char* to) {
    const int count = static_cast<int>(plan.keys.size());
    for (const char* start = from; start < to; start += 64) {
        const std::uint64_t low = FlagsOf32<kKeys>(start, keys, count);
        const std::uint64_t high = FlagsOf32<kKeys>(start + 32, keys, count);
        std::uint64_t mask = low | (high << 32);
        if (mask != 0) [[unlikely]] {
            mask = KeepNeeded(plan, floor, start, mask, to);
            if (mask != 0)
                return {start, mask};
        }
    }
    return {to, 0};
}

}  // namespace

ALMIKO_AVX2 CandidateBlock FindBlockAvx2(const FilterPlan& plan, const char* floor,
                                         const char* from, const char* to) {
    VectorKey keys[kMaxFilterKeys];
    const int count = static_cast<int>(plan.keys.size());
    for (int k = 0; k < count && k < kMaxFilterKeys; ++k) {
        const KeyAnchors& a = plan.keys[k];
        keys[k] = {_mm256_set1_epi8(static_cast<char>(a.firstFold)),
                   _mm256_set1_epi8(static_cast<char>(a.firstValue)),
                   _mm256_set1_epi8(static_cast<char>(a.secondFold)),
                   _mm256_set1_epi8(static_cast<char>(a.secondValue)),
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
