// The candidate filter on 32-byte vectors, for processors with AVX2 but without AVX-512BW.
#include "almanac/dayscan_filter.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cstdint>

// Only these functions use the instructions; the standard library's inline functions that the
// file calls stay compiled for every processor.
#define ALMIKO_VECTOR_TARGET __attribute__((target("avx2")))

namespace almanac::dayscan {
namespace {

struct Vector {
    using Type = __m256i;
    static constexpr int kBytes = 32;
    ALMIKO_VECTOR_TARGET static Type Load(const char* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    ALMIKO_VECTOR_TARGET static Type Splat(char c) { return _mm256_set1_epi8(c); }
    ALMIKO_VECTOR_TARGET static Type Equal(Type a, Type b) { return _mm256_cmpeq_epi8(a, b); }
    ALMIKO_VECTOR_TARGET static Type Or(Type a, Type b) { return _mm256_or_si256(a, b); }
    ALMIKO_VECTOR_TARGET static Type And(Type a, Type b) { return _mm256_and_si256(a, b); }
    // Not a, and b.
    ALMIKO_VECTOR_TARGET static Type AndNot(Type a, Type b) { return _mm256_andnot_si256(a, b); }
    ALMIKO_VECTOR_TARGET static std::uint32_t Mask(Type a) {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(a));
    }
};

}  // namespace
}  // namespace almanac::dayscan

#include "almanac/dayscan_vector.h"

namespace almanac::dayscan {

ALMIKO_VECTOR_TARGET CandidateBlock FindBlockAvx2(const FilterPlan& plan, const char* floor,
                                                  const char* from, const char* to) {
    return FindBlockOn<Vector>(plan, floor, from, to);
}

}  // namespace almanac::dayscan
#endif
