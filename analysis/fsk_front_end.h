#pragma once
// FskFrontEnd: the FSK receiver's first three steps (fsk_demodulator.h) over a
// block of samples at a time: the mixer and the baseband filters, the
// frequency from the phase step, its clamp and smoothing, and the baseband's
// power. Nothing the receiver decides changes them, so they run in tight loops
// before the characters are read.
//
// The loops come in more than one build (FskFrontEnds, best first): the
// target's baseline and, on x86, one for AVX2 chosen at run time where the
// processor has it. They do the same double-precision operations in the same
// order (no fused multiply-add), so every build gives the baseline's numbers;
// the tests run each one the processor has.
#include <cstdint>

#include "analysis/biquad.h"

// What the front end found for each sample of a block.
struct FskPrepared {
    static constexpr uint32_t BLOCK = 256;
    // Three more: the angles are taken four samples at a time.
    double frequency[BLOCK + 3];  // Hz from the centre, clamped
    double smoothed[BLOCK + 3];   // it low-passed
    double power[BLOCK + 3];      // |z|², the baseband's power
};

// The front end's state between blocks.
struct FskFrontEndState {
    explicit FskFrontEndState(uint32_t sampleRate);
    double hzPerRadian;
    // Oscillator at -1700 Hz as a rotating unit vector, renormalised now and then.
    double oscRe = 1, oscIm = 0, stepRe, stepIm;
    uint32_t sinceRenormalised = 0;  // samples
    LowPassBiquadOf<DoublePair> baseband[2];  // lanes: real, imaginary
    double lastRe = 0, lastIm = 0;            // the baseband's last sample
    LowPassBiquad smoother;
};

struct FskFrontEndImplementation {
    const char* name;
    bool (*available)();
    // count from 1 to FskPrepared::BLOCK.
    void (*prepare)(FskFrontEndState& state, const float* samples, uint32_t count, FskPrepared& out);
};
enum { FSK_FRONT_END_COUNT = 2 };
extern const FskFrontEndImplementation FskFrontEnds[FSK_FRONT_END_COUNT];
// The first of them that the processor runs.
const FskFrontEndImplementation& bestFskFrontEnd();

// The baseline's and the AVX2 build's loops (fsk_front_end_avx2.cpp).
void prepareFskBaseline(FskFrontEndState& state, const float* samples, uint32_t count, FskPrepared& out);
void prepareFskAvx2(FskFrontEndState& state, const float* samples, uint32_t count, FskPrepared& out);
bool fskAvx2Available();
