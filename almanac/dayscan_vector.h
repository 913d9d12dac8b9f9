// The candidate filter's body, one for every vector width. The file of each instruction set
// defines ALMIKO_VECTOR_TARGET (the target attribute its functions are compiled for) and, in
// this namespace, its Vector: the vector type, its width in bytes and the few operations the
// filter needs (a comparison may give a vector or a bit mask, which Or, And and AndNot then take
// as well). It then includes this file once and instantiates FindBlockOn<Vector>.
#pragma once

#include <cstdint>

#include "almanac/dayscan_filter.h"

#ifndef ALMIKO_VECTOR_TARGET
#error "ALMIKO_VECTOR_TARGET names the instruction set of the file that includes this one"
#endif

namespace almanac::dayscan {
namespace {

template <typename Vector>
struct VectorKey {
    typename Vector::Type firstFold, firstValue, secondFold, secondValue;
    int first, second;
};

template <typename Vector>
ALMIKO_VECTOR_TARGET inline auto Holds(const char* p, const typename Vector::Type& fold,
                                       const typename Vector::Type& value) {
    return Vector::Equal(Vector::Or(Vector::Load(p), fold), value);
}

// The flags of one vector's bytes: a line end (CR before LF), a Ctrl-Z, or the anchors of a key.
// kKeys is the number of keys when it is small enough to unroll for, otherwise 0.
template <typename Vector, int kKeys>
ALMIKO_VECTOR_TARGET inline std::uint64_t FlagsOf(const char* p, const VectorKey<Vector>* keys,
                                                  int count) {
    const typename Vector::Type here = Vector::Load(p);
    auto flags = Vector::Or(Vector::AndNot(Vector::Equal(Vector::Load(p + 1), Vector::Splat('\n')),
                                           Vector::Equal(here, Vector::Splat('\r'))),
                            Vector::Equal(here, Vector::Splat(0x1A)));
    const int n = kKeys > 0 ? kKeys : count;
#pragma GCC unroll 6
    for (int k = 0; k < n; ++k) {
        const VectorKey<Vector>& key = keys[k];
        flags = Vector::Or(
            flags, Vector::And(Holds<Vector>(p + key.first, key.firstFold, key.firstValue),
                               Holds<Vector>(p + key.second, key.secondFold, key.secondValue)));
    }
    return Vector::Mask(flags);
}

// Blocks of 64 bytes, each one mask of its vectors' flags.
template <typename Vector, int kKeys>
ALMIKO_VECTOR_TARGET CandidateBlock Find(const FilterPlan& plan, const VectorKey<Vector>* keys,
                                         const char* floor, const char* from, const char* to) {
    constexpr int kWidth = Vector::kBytes;
    static_assert(64 % kWidth == 0);
    const int count = static_cast<int>(plan.keys.size());
    for (const char* start = from; start < to; start += 64) {
        std::uint64_t mask = 0;
#pragma GCC unroll 4
        for (int part = 0; part < 64 / kWidth; ++part)
            mask |= std::uint64_t{FlagsOf<Vector, kKeys>(start + part * kWidth, keys, count)}
                    << (part * kWidth);
        if (mask != 0) [[unlikely]] {
            mask = KeepNeeded(plan, floor, start, mask, to);
            if (mask != 0)
                return {start, mask};
        }
    }
    return {to, 0};
}

template <typename Vector>
ALMIKO_VECTOR_TARGET CandidateBlock FindBlockOn(const FilterPlan& plan, const char* floor,
                                                const char* from, const char* to) {
    VectorKey<Vector> keys[kMaxFilterKeys];
    const int count = static_cast<int>(plan.keys.size());
    for (int k = 0; k < count && k < kMaxFilterKeys; ++k) {
        const KeyAnchors& a = plan.keys[k];
        keys[k] = {Vector::Splat(static_cast<char>(a.firstFold)),
                   Vector::Splat(static_cast<char>(a.firstValue)),
                   Vector::Splat(static_cast<char>(a.secondFold)),
                   Vector::Splat(static_cast<char>(a.secondValue)),
                   a.first,
                   a.second};
    }
    switch (count) {
        case 1:
            return Find<Vector, 1>(plan, keys, floor, from, to);
        case 2:
            return Find<Vector, 2>(plan, keys, floor, from, to);
        case 3:
            return Find<Vector, 3>(plan, keys, floor, from, to);
        case 4:
            return Find<Vector, 4>(plan, keys, floor, from, to);
        case 5:
            return Find<Vector, 5>(plan, keys, floor, from, to);
        case 6:
            return Find<Vector, 6>(plan, keys, floor, from, to);
        default:
            return Find<Vector, 0>(plan, keys, floor, from, to);
    }
}

}  // namespace
}  // namespace almanac::dayscan
