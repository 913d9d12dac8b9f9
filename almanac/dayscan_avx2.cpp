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
    __m256i firstLow, firstHigh, secondLow, secondHigh;
    int first, second;
};

ALMIKO_AVX2 inline __m256i Load(const char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

template <int kKeys>
ALMIKO_AVX2 inline std::uint32_t FlagsOf32(const char* p, const VectorKey* keys, int count) {
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i ctrlZ = _mm256_set1_epi8(0x1A);
    const __m256i here = Load(p);
    const __m256i next = Load(p + 1);
    __m256i flags = _mm256_or_si256(
        _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), _mm256_cmpeq_epi8(here, cr)),
        _mm256_cmpeq_epi8(here, ctrlZ));
    const int n = kKeys > 0 ? kKeys : count;
    for (int k = 0; k < n; ++k) {
        const VectorKey& key = keys[k];
        const __m256i a = Load(p + key.first);
        const __m256i b = Load(p + key.second);
        const __m256i atFirst = _mm256_or_si256(_mm256_cmpeq_epi8(a, key.firstLow),
                                                _mm256_cmpeq_epi8(a, key.firstHigh));
        const __m256i atSecond = _mm256_or_si256(_mm256_cmpeq_epi8(b, key.secondLow),
                                                 _mm256_cmpeq_epi8(b, key.secondHigh));
        flags = _mm256_or_si256(flags, _mm256_and_si256(atFirst, atSecond));
    }
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(flags));
}

template <int kKeys>
ALMIKO_AVX2 CandidateBlock Find(const VectorKey* keys, int count, const char* from,
                                const char* to) {
    for (const char* start = from; start < to; start += 64) {
        const std::uint64_t low = FlagsOf32<kKeys>(start, keys, count);
        const std::uint64_t high = FlagsOf32<kKeys>(start + 32, keys, count);
        const std::uint64_t mask = low | (high << 32);
        if (mask != 0)
            return {start, mask};
    }
    return {to, 0};
}

}  // namespace

ALMIKO_AVX2 CandidateBlock FindBlockAvx2(const FilterPlan& plan, const char* from, const char* to) {
    VectorKey keys[kMaxFilterKeys];
    const int count = static_cast<int>(plan.keys.size());
    for (int k = 0; k < count && k < kMaxFilterKeys; ++k) {
        const KeyAnchors& a = plan.keys[k];
        keys[k] = {_mm256_set1_epi8(static_cast<char>(a.firstBytes[0])),
                   _mm256_set1_epi8(static_cast<char>(a.firstBytes[1])),
                   _mm256_set1_epi8(static_cast<char>(a.secondBytes[0])),
                   _mm256_set1_epi8(static_cast<char>(a.secondBytes[1])),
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
