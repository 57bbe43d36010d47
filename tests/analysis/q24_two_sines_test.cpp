/*
 * Adds two complex sines of known turn, amplitude and growth and checks that fitTwoSines separates
 * them again. Each case says whether a split must be found and, if so, which sine is reported as
 * the tone, which as the other, and the tone's share of the power.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "analysis/q24_two_sines.h"

namespace {

// Sequences of two sines (turn in radians per value, amplitude; amplitude 0:
// none, magnitude: each value's growth), and what the fit must find.
struct TwoSinesCase {
    const char* what;
    size_t count;
    double turn1, amplitude1, magnitude1;
    double turn2, amplitude2, magnitude2;
    bool found;
    // The share is the tone's power over the sum of both: amplitudes 1 and 2 give 1 / (1 + 4) =
    // 0.2, and 3 and 1 give 0.9. A negative share is not checked.
    double turn, otherTurn, share;
};

const TwoSinesCase twoSinesCases[] = {
    {"a tone on nominal under a stronger sine", 12, 0.0, 1, 1, 0.6, 2, 1, true, 0.0, 0.6, 0.2},
    {"a tone a little off, the other sine below", 10, 0.02, 3, 1, -0.5, 1, 1, true, 0.02, -0.5, 0.9},
    {"the nearer turn is the other sine when the tone dies away", 12, 0.05, 1, 0.5, 0.4, 1, 1, true, 0.4, 0.05, -1},
    {"one sine alone: nothing to split", 12, 0.1, 1, 1, 0, 0, 1, false, 0, 0, 0},
    {"three values are too few", 3, 0.0, 1, 1, 0.6, 2, 1, false, 0, 0, 0},
};

}  // namespace

TEST(Q24TwoSines, Fits) {
    for (const TwoSinesCase& c : twoSinesCases) {
        std::vector<std::complex<double>> v(c.count);
        // The second sine starts 1 radian ahead, so the two are not in phase at the first value. A
        // magnitude of 0.5 halves the first sine with each value.
        for (size_t f = 0; f < c.count; ++f)
            v[f] = c.amplitude1 * std::pow(c.magnitude1, double(f)) * std::polar(1.0, c.turn1 * double(f)) +
                   c.amplitude2 * std::pow(c.magnitude2, double(f)) * std::polar(1.0, c.turn2 * double(f) + 1.0);
        Q24TwoSines fit = fitTwoSines(v.data(), v.size(), 0.2);
        EXPECT_EQ(fit.found, c.found) << c.what;
        // Turns and share are compared only where a split was both expected and found; an
        // unexpected result has already failed above.
        if (!c.found || !fit.found) continue;
        EXPECT_NEAR(fit.turn, c.turn, 1e-6) << c.what;
        EXPECT_NEAR(fit.otherTurn, c.otherTurn, 1e-6) << c.what;
        if (c.share >= 0) {
            EXPECT_NEAR(fit.share, c.share, 0.02) << c.what;
        }
    }
}
