// The candidate filter on 16-byte vectors, for processors without AVX2.
#include "almanac/dayscan_filter.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>

#include <cstdint>

// Only these functions use the instructions; the standard library's inline functions that the
// file calls stay compiled for every processor.
#define ALMIKO_VECTOR_TARGET __attribute__((target("sse2")))

namespace almanac::dayscan {
namespace {

struct Vector {
    using Type = __m128i;
    static constexpr int kBytes = 16;
    ALMIKO_VECTOR_TARGET static Type Load(const char* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    ALMIKO_VECTOR_TARGET static Type Splat(char c) { return _mm_set1_epi8(c); }
    ALMIKO_VECTOR_TARGET static Type Equal(Type a, Type b) { return _mm_cmpeq_epi8(a, b); }
    ALMIKO_VECTOR_TARGET static Type Or(Type a, Type b) { return _mm_or_si128(a, b); }
    ALMIKO_VECTOR_TARGET static Type And(Type a, Type b) { return _mm_and_si128(a, b); }
    // Not a, and b.
    ALMIKO_VECTOR_TARGET static Type AndNot(Type a, Type b) { return _mm_andnot_si128(a, b); }
    ALMIKO_VECTOR_TARGET static std::uint32_t Mask(Type a) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(a));
    }
};

}  // namespace
}  // namespace almanac::dayscan

#include "almanac/dayscan_vector.h"

namespace almanac::dayscan {

ALMIKO_VECTOR_TARGET CandidateBlock FindBlockSse2(const FilterPlan& plan, const char* floor,
                                                  const char* from, const char* to) {
    return FindBlockOn<Vector>(plan, floor, from, to);
}

}  // namespace almanac::dayscan
#endif
