#pragma once
// Doubles side by side (GCC's vector extension), each lane computed as a scalar
// double would be: two make one SSE2 register, four one AVX register (two SSE2
// ones where the file is not built for AVX). The masks are the integer vectors
// of the same shape that comparisons give.
#include <cstdint>

typedef double DoublePair __attribute__((vector_size(16)));
typedef int64_t MaskPair __attribute__((vector_size(16)));
typedef double DoubleQuad __attribute__((vector_size(32)));
typedef int64_t MaskQuad __attribute__((vector_size(32)));

// The mask type of a vector of doubles.
template <typename Double>
struct MaskOf;
template <>
struct MaskOf<DoublePair> {
    typedef MaskPair type;
};
template <>
struct MaskOf<DoubleQuad> {
    typedef MaskQuad type;
};
