#pragma once
// The angle of the vector (x, y), as std::atan2(y, x) gives it, within 1e-9
// radians and without a call into the maths library: a polynomial for the
// arctangent on [0, 1] and the octant folded onto it. The FSK receiver takes one
// angle per sample, where the library's atan2 was a third of its time; 1e-9
// radians is less than a hundred-thousandth of a hertz at 48 kHz, far below
// what a bit decision can notice.
#include <algorithm>
#include <cmath>

inline double phaseAngle(double y, double x) {
    // atan(t) = t·P(t²) on [0, 1], fitted for the least largest error (9e-10).
    static const double P[] = {
        0.9999999805605615,   -0.33333180377716037, 0.19996436821263253, -0.14247222715145785,
        0.10878010005594449,  -0.082137617371193766, 0.05502809980544543, -0.028490773610027768,
        0.009567338479118101, -0.0015093027003732079,
    };
    double ax = std::fabs(x), ay = std::fabs(y);
    double larger = std::max(ax, ay);
    if (larger == 0) return std::copysign(std::signbit(x) ? M_PI : 0.0, y);
    double t = std::min(ax, ay) / larger;
    double u = t * t;
    // Estrin's scheme rather than Horner's: a chain of five steps, not twenty.
    double u2 = u * u, u4 = u2 * u2;
    double p = (P[0] + P[1] * u) + (P[2] + P[3] * u) * u2 +
               ((P[4] + P[5] * u) + (P[6] + P[7] * u) * u2) * u4 + (P[8] + P[9] * u) * (u4 * u4);
    // The folds from tables, not branches: in noise the octant is a coin toss
    // each sample, and every wrong guess costs more than the polynomial.
    static const double BASE[2] = {0, M_PI / 2}, SIGN[2] = {1, -1};
    int steep = ay > ax, left = std::signbit(x);
    double angle = BASE[steep] + SIGN[steep] * (t * p);
    angle = 2 * BASE[left] + SIGN[left] * angle;
    return std::copysign(angle, y);
}
