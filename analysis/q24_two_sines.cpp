/*
 * Fits two rotating components to a sequence of complex values. One least-squares solve gives the
 * recurrence's coefficients, whose roots hold the turns per hop; of the roots near enough to the
 * unit circle the one turning least is chosen, and a second solve gives both amplitudes for the
 * power share. An early exit returns the result with found still false.
 */
#include "analysis/q24_two_sines.h"

#include <cmath>

namespace {

typedef std::complex<double> Complex;

// The least squares of a 2 × 2 Hermitian system [p q; conj(q) r]·x = (u, w), by Cramer's rule;
// false where it is close to singular.
bool solve(double p, Complex q, double r, Complex u, Complex w, Complex& x1, Complex& x2) {
    double det = p * r - std::norm(q);
    // The limit is relative, so the input's scale does not matter; the negated form also refuses
    // NaN and an all-zero system.
    if (!(det > 1e-9 * p * r)) return false;
    x1 = (u * r - q * w) / det;
    x2 = (p * w - std::conj(q) * u) / det;
    return true;
}

}  // namespace

Q24TwoSines fitTwoSines(const Complex* v, size_t count, double magnitudeSlack) {
    Q24TwoSines fit;
    // Four values give two equations for the unknowns a1 and a2; three would give only one.
    if (count < 4) return fit;
    // The prediction v[f + 2] = a1·v[f + 1] + a2·v[f].
    double g11 = 0, g00 = 0;
    Complex g10 = 0, r1 = 0, r0 = 0;
    for (size_t f = 0; f + 2 < count; ++f) {
        g11 += std::norm(v[f + 1]);
        g00 += std::norm(v[f]);
        g10 += v[f] * std::conj(v[f + 1]);
        r1 += v[f + 2] * std::conj(v[f + 1]);
        r0 += v[f + 2] * std::conj(v[f]);
    }
    Complex a1, a2;
    if (!solve(g11, g10, g00, r1, r0, a1, a2)) return fit;
    Complex root = std::sqrt(a1 * a1 + 4.0 * a2);
    Complex z[2] = {(a1 + root) / 2.0, (a1 - root) / 2.0};
    int chosen = -1;
    for (int k = 0; k < 2; ++k) {
        double magnitude = std::abs(z[k]);
        if (magnitude < 1 - magnitudeSlack || magnitude > 1 + magnitudeSlack) continue;
        // Turns of 0.1 and -0.4 choose the 0.1 root.
        if (chosen < 0 || std::fabs(std::arg(z[k])) < std::fabs(std::arg(z[chosen]))) chosen = k;
    }
    if (chosen < 0) return fit;
    // The two sines' amplitudes: v[f] = c1·p^f + c2·q^f.
    Complex p = 1, q = 1, pq = 0, vp = 0, vq = 0;
    double pp = 0, qq = 0;
    for (size_t f = 0; f < count; ++f) {
        pp += std::norm(p);
        qq += std::norm(q);
        pq += q * std::conj(p);
        vp += v[f] * std::conj(p);
        vq += v[f] * std::conj(q);
        p *= z[chosen];
        q *= z[1 - chosen];
    }
    Complex c1, c2;
    if (!solve(pp, pq, qq, vp, vq, c1, c2)) return fit;
    // Each sine's energy over the whole sequence, without the cross term between them: 3 and 1
    // give a share of 0.75.
    double e1 = std::norm(c1) * pp, e2 = std::norm(c2) * qq;
    fit.found = true;
    fit.turn = std::arg(z[chosen]);
    fit.otherTurn = std::arg(z[1 - chosen]);
    fit.share = e1 + e2 > 0 ? e1 / (e1 + e2) : 0;
    return fit;
}
