#pragma once
// The angles of four vectors (x, y) at once, as std::atan2(y, x) gives each,
// within 1e-9 radians and without a call into the maths library: a polynomial
// for the arctangent on [0, 1] and the octant folded onto it by selects, the
// same operations in every lane. The FSK receiver takes one angle per sample,
// where the library's atan2 was a third of its time; 1e-9 radians is less than
// a hundred-thousandth of a hertz at 48 kHz, far below what a bit decision can
// notice. The lanes are GCC vectors: two SSE2 pairs on the x86 baseline, one
// AVX register where the file is built for it, each lane rounded alike.
#include <cmath>
#include <cstdint>

// Always inlined, so the vectors never pass between functions: no calling convention applies.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

typedef double DoubleQuad __attribute__((vector_size(32)));
typedef int64_t MaskQuad __attribute__((vector_size(32)));

inline __attribute__((always_inline)) DoubleQuad selectLanes(MaskQuad mask, DoubleQuad yes, DoubleQuad no) {
    return (DoubleQuad)(((MaskQuad)yes & mask) | ((MaskQuad)no & ~mask));
}

inline __attribute__((always_inline)) DoubleQuad phaseAngles(DoubleQuad y, DoubleQuad x) {
    // atan(t) = t·P(t²) on [0, 1], fitted for the least largest error (9e-10).
    const double P[] = {
        0.9999999805605615,   -0.33333180377716037, 0.19996436821263253, -0.14247222715145785,
        0.10878010005594449,  -0.082137617371193766, 0.05502809980544543, -0.028490773610027768,
        0.009567338479118101, -0.0015093027003732079,
    };
    const MaskQuad SIGN_BIT = (MaskQuad){} + INT64_MIN;
    const MaskQuad xSign = (MaskQuad)x & SIGN_BIT, ySign = (MaskQuad)y & SIGN_BIT;
    DoubleQuad ax = (DoubleQuad)((MaskQuad)x & ~SIGN_BIT), ay = (DoubleQuad)((MaskQuad)y & ~SIGN_BIT);
    MaskQuad steep = (MaskQuad)(ay > ax);
    DoubleQuad larger = selectLanes(steep, ay, ax), smaller = selectLanes(steep, ax, ay);
    DoubleQuad t = smaller / larger;
    DoubleQuad u = t * t;
    // Estrin's scheme rather than Horner's: a chain of five steps, not twenty.
    DoubleQuad u2 = u * u, u4 = u2 * u2;
    DoubleQuad p = (P[0] + P[1] * u) + (P[2] + P[3] * u) * u2 +
                   ((P[4] + P[5] * u) + (P[6] + P[7] * u) * u2) * u4 + (P[8] + P[9] * u) * (u4 * u4);
    // The folds as selects, not branches: in noise the octant is a coin toss each sample.
    DoubleQuad angle = t * p;
    angle = selectLanes(steep, M_PI / 2 - angle, angle);
    angle = selectLanes((MaskQuad)(xSign != 0), M_PI - angle, angle);
    // Both lengths 0: the signed zeros' angle, 0 or π.
    DoubleQuad zero = {};
    angle = selectLanes((MaskQuad)(larger == zero), (DoubleQuad)((MaskQuad)(zero + M_PI) & (MaskQuad)(xSign != 0)), angle);
    return (DoubleQuad)((MaskQuad)angle | ySign);  // angle is never negative here: copysign
}

#pragma GCC diagnostic pop
