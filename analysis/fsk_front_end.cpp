#include "analysis/fsk_front_end.h"

#include "analysis/fsk_front_end_loops.h"
#include "analysis/processor_features.h"

static const double CENTRE = 1700;            // Hz, midway between mark and space in both modulations
static const double BASEBAND_CUTOFF = 1000;   // Hz: passes ±500 Hz tones and their keying sidebands
static const double SMOOTHING_CUTOFF = 1000;  // Hz: above the 600 Hz of alternating bits

static double rateOf(uint32_t sampleRate) { return sampleRate ? sampleRate : 1; }

FskFrontEndState::FskFrontEndState(uint32_t sampleRate)
    : hzPerRadian(rateOf(sampleRate) / (2 * M_PI)),
      stepRe(std::cos(2 * M_PI * CENTRE / rateOf(sampleRate))),
      stepIm(-std::sin(2 * M_PI * CENTRE / rateOf(sampleRate))),
      smoother(rateOf(sampleRate), SMOOTHING_CUTOFF, 0.7071) {
    // A fourth-order Butterworth low-pass as two sections.
    const double q[2] = {0.5412, 1.3066};
    for (int k = 0; k < 2; ++k) baseband[k] = LowPassBiquadOf<DoublePair>(rateOf(sampleRate), BASEBAND_CUTOFF, q[k]);
}

// The loops' vectors never leave them (phase_angle.h).
#pragma GCC diagnostic ignored "-Wpsabi"

__attribute__((flatten)) void prepareFskBaseline(FskFrontEndState& state, const float* samples, uint32_t count,
                                                 FskPrepared& out) {
    fsk_front_end::prepare(state, samples, count, out);
}

static bool always() { return true; }

// Best first.
const FskFrontEndImplementation FskFrontEnds[FSK_FRONT_END_COUNT] = {
    {"avx2", fskAvx2Available, prepareFskAvx2},
    {"baseline", always, prepareFskBaseline},
};

const FskFrontEndImplementation& bestFskFrontEnd() {
    static const FskFrontEndImplementation* const chosen = [] {  // thread-safe once
        for (const FskFrontEndImplementation& implementation : FskFrontEnds)
            if (implementation.available()) return &implementation;
        return &FskFrontEnds[FSK_FRONT_END_COUNT - 1];
    }();
    return *chosen;
}
