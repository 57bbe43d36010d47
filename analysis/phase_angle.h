#pragma once
// The angles of two or four vectors (x, y) at once, as std::atan2(y, x) gives each,
// within 1e-9 radians and without a call into the maths library: a polynomial
// for the arctangent on [0, 1] and the octant folded onto it by selects, the
// same operations in every lane. The FSK receiver takes one angle per sample,
// where the library's atan2 was a third of its time; 1e-9 radians is less than
// a hundred-thousandth of a hertz at 48 kHz, far below what a bit decision can
// notice. The lanes are GCC vectors (double_lanes.h), each rounded alike.
#include <cmath>
#include <cstdint>

#include "analysis/double_lanes.h"

// Always inlined, so the vectors never pass between functions: no calling convention applies.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// What the functions here give back. A 32-bit build without SSE warns (-Wpsabi)
// of every function that returns a vector by value, at the line that made the
// compiler instantiate it (the caller's, where this pragma does not reach),
// though no call is left once inlined: the lanes come back in this, and leave it
// by reference. Take them as a value: Double angles = phaseAngles(y, x).
template <typename Double>
struct ReturnedLanes {
    Double lanes;
    inline __attribute__((always_inline)) operator const Double&() const { return lanes; }
};

template <typename Double, typename Mask = typename MaskOf<Double>::type>
inline __attribute__((always_inline)) ReturnedLanes<Double> selectLanes(Mask mask, Double yes, Double no) {
    return {(Double)(((Mask)yes & mask) | ((Mask)no & ~mask))};
}

template <typename Double>
inline __attribute__((always_inline)) ReturnedLanes<Double> phaseAngles(Double y, Double x) {
    typedef typename MaskOf<Double>::type Mask;
    // atan(t) = t·P(t²) on [0, 1], fitted for the least largest error (9e-10).
    const double P[] = {
        0.9999999805605615,   -0.33333180377716037, 0.19996436821263253, -0.14247222715145785,
        0.10878010005594449,  -0.082137617371193766, 0.05502809980544543, -0.028490773610027768,
        0.009567338479118101, -0.0015093027003732079,
    };
    const Mask SIGN_BIT = (Mask){} + INT64_MIN;
    const Mask xSign = (Mask)x & SIGN_BIT, ySign = (Mask)y & SIGN_BIT;
    Double zero = {};
    // x's sign bit as a mask, through ±1 and a comparison of doubles (SSE2 has
    // no comparison of 64-bit integers).
    const Mask left = (Mask)((Double)(xSign | (Mask)(zero + 1.0)) < zero);
    Double ax = (Double)((Mask)x & ~SIGN_BIT), ay = (Double)((Mask)y & ~SIGN_BIT);
    Mask steep = (Mask)(ay > ax);
    Double larger = selectLanes(steep, ay, ax), smaller = selectLanes(steep, ax, ay);
    Double t = smaller / larger;
    Double u = t * t;
    // Estrin's scheme rather than Horner's: a chain of five steps, not twenty.
    Double u2 = u * u, u4 = u2 * u2;
    Double p = (P[0] + P[1] * u) + (P[2] + P[3] * u) * u2 + ((P[4] + P[5] * u) + (P[6] + P[7] * u) * u2) * u4 +
               (P[8] + P[9] * u) * (u4 * u4);
    // The folds as selects, not branches: in noise the octant is a coin toss each sample.
    Double angle = t * p;
    angle = selectLanes(steep, M_PI / 2 - angle, angle);
    angle = selectLanes(left, M_PI - angle, angle);
    // Both lengths 0: the signed zeros' angle, 0 or π.
    angle = selectLanes((Mask)(larger == zero), (Double)((Mask)(zero + M_PI) & left), angle);
    return {(Double)((Mask)angle | ySign)};  // angle is never negative here: copysign
}

#pragma GCC diagnostic pop
