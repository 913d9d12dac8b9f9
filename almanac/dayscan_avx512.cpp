// The candidate filter on 64-byte vectors; it runs only when the processor has AVX-512BW. Its
// comparisons give bit masks, so a key's two anchors and the line-end tests are joined in mask
// registers: a filter entry costs about half of what it costs on AVX2, which is what the keys of
// the day's rules add to today's view.
#include "almanac/dayscan_filter.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cstdint>

// Only these functions use the instructions; the standard library's inline functions that the
// file calls stay compiled for every processor.
#define ALMIKO_VECTOR_TARGET __attribute__((target("avx512f,avx512bw")))

namespace almanac::dayscan {
namespace {

struct Vector {
    using Type = __m512i;
    using Flags = __mmask64;  // a comparison's result, one bit per byte
    static constexpr int kBytes = 64;
    ALMIKO_VECTOR_TARGET static Type Load(const char* p) { return _mm512_loadu_si512(p); }
    ALMIKO_VECTOR_TARGET static Type Splat(char c) { return _mm512_set1_epi8(c); }
    ALMIKO_VECTOR_TARGET static Flags Equal(Type a, Type b) { return _mm512_cmpeq_epi8_mask(a, b); }
    ALMIKO_VECTOR_TARGET static Type Or(Type a, Type b) { return _mm512_or_si512(a, b); }
    ALMIKO_VECTOR_TARGET static Flags Or(Flags a, Flags b) { return a | b; }
    ALMIKO_VECTOR_TARGET static Flags And(Flags a, Flags b) { return a & b; }
    // Not a, and b.
    ALMIKO_VECTOR_TARGET static Flags AndNot(Flags a, Flags b) { return ~a & b; }
    ALMIKO_VECTOR_TARGET static std::uint64_t Mask(Flags a) { return a; }
};

}  // namespace
}  // namespace almanac::dayscan

#include "almanac/dayscan_vector.h"

namespace almanac::dayscan {

ALMIKO_VECTOR_TARGET CandidateBlock FindBlockAvx512(const FilterPlan& plan, const char* floor,
                                                    const char* from, const char* to) {
    return FindBlockOn<Vector>(plan, floor, from, to);
}

}  // namespace almanac::dayscan
#endif
