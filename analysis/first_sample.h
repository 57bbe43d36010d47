#pragma once
// The first sample number at which a test of it holds, for a test that holds
// from some point on and is about "n ≥ at" (at ≥ 0): the receivers time their
// bits and gaps on whole samples this way rather than evaluating the test,
// with its division, at every sample. Where at lies within rounding of a whole
// number, the test itself decides, so the answer is always the test's own.
#include <cstdint>

template <typename Holds>
inline __attribute__((always_inline)) uint64_t firstSampleWhere(double at, Holds holds) {
    // Signed conversions: one instruction each, where unsigned 64-bit ones are several.
    int64_t whole = at > 0 ? int64_t(at) : 0;
    if (double(whole) < at) ++whole;
    uint64_t n = uint64_t(whole);
    // The test's rounding, relative to the size of the numbers it compares.
    double margin = 1e-6 + 1e-12 * at;
    if (double(whole) - at > margin && at - (double(whole) - 1) > margin) return n;
    while (n > 0 && holds(n - 1)) --n;
    while (!holds(n)) ++n;
    return n;
}
