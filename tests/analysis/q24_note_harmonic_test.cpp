/*
 * Builds a tone and a harmonic as complex sequences and checks the share that lockedHarmonicShare
 * gives. A harmonic turning twice as fast as the tone counts in full, whatever the fixed phase
 * between them; one that drifts against the doubled tone must come out near 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "analysis/q24_note_harmonic.h"

namespace {

// A tone's values (its turn per hop, amplitude 1) and a harmonic's (its own
// turn and amplitude), and the share the measure must give.
struct LockedCase {
    const char* what;
    size_t count;
    double toneTurn, harmonicTurn, harmonicAmplitude;
    double share, tolerance;
};

// Locked shares are the squared amplitude, the tone's being 1: 0.3 gives 0.09. In the third case
// the harmonic gains 1.4 - 2 * 0.3 = 0.8 radians per value on the doubled tone, so it is not
// locked.
const LockedCase lockedCases[] = {
    {"a harmonic locked to the tone", 12, 0.3, 0.6, 0.3, 0.09, 0.001},
    {"locked, over a long press in stretches", 80, -0.05, -0.1, 0.5, 0.25, 0.001},
    {"a sine of its own pitch beside twice the tone", 12, 0.3, 1.4, 0.5, 0, 0.02},
    {"another tone's leak, turning fast", 10, 0.0, 2.6, 1.0, 0, 0.05},
    {"no harmonic", 12, 0.2, 0, 0, 0, 1e-12},
};

TEST(Q24NoteHarmonic, LockedHarmonicShare) {
    for (const LockedCase& c : lockedCases) {
        std::vector<std::complex<double>> tone, harmonic;
        for (size_t k = 0; k < c.count; ++k) {
            tone.push_back(std::polar(1.0, 0.7 + c.toneTurn * double(k)));
            harmonic.push_back(std::polar(c.harmonicAmplitude, -1.1 + c.harmonicTurn * double(k)));
        }
        EXPECT_NEAR(lockedHarmonicShare(tone.data(), harmonic.data(), c.count, c.toneTurn, 32), c.share, c.tolerance) << c.what;
    }
    // With no power in the tone the result must be exactly 0; a NaN from 0 / 0 would fail here.
    std::vector<std::complex<double>> silent(8, 0.0), harmonic(8, 1.0);
    EXPECT_EQ(lockedHarmonicShare(silent.data(), harmonic.data(), 8, 0, 32), 0) << "no tone at all";
}

}  // namespace
