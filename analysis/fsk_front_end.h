#pragma once
// FskFrontEnd: the FSK receiver's first three steps (fsk_demodulator.h) over a
// block of samples at a time: the mixer and the baseband filters, the
// frequency from the phase step, its clamp and smoothing, and the baseband's
// power. Nothing the receiver decides changes them, so they run in tight loops
// before the characters are read.
//
// From 16 kHz up the baseband is decimated first, by the whole factor that
// leaves 8 to 16 kHz (8820 Hz from 44.1 kHz, 8000 Hz from 48 and 96 kHz):
// everything after the mixer runs at that rate. The mixer and the
// anti-aliasing low-pass are one FIR filter of complex taps (a Blackman-windowed
// sinc at half the decimated rate, flat to 1500 Hz, -74 dB from the decimated
// rate less 1500 Hz, where what would fold onto the tones begins), computed
// only for the samples kept, in float, eight lanes at a time. Its delay, a
// fixed number of input samples, is given as latency so that the times found
// stay those of the input.
//
// The loops come in more than one build (FskFrontEnds, best first): the
// target's baseline and, on x86, one for AVX2 chosen at run time where the
// processor has it. They do the same operations in the same order (no fused
// multiply-add; the FIR in float, the rest in double), so every build gives the
// baseline's numbers; the tests run each one the processor has.
#include <cstdint>
#include <vector>

#include "analysis/biquad.h"

// What the front end found for each output sample of a block.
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
    uint32_t factor;       // input samples per output sample
    double outputRate;     // Hz, the input's rate / factor
    double latency;        // seconds: the decimating filter's delay
    double hzPerRadian;    // at the output rate
    // Oscillator at -1700 Hz as a rotating unit vector, renormalised now and then;
    // decimating, its value at each output's last input sample, stepped from one to the next.
    double oscRe = 1, oscIm = 0, stepRe, stepIm;
    uint32_t sinceRenormalised = 0;  // output samples
    // Decimating: the FIR's taps, oldest input first, a multiple of sixteen in
    // number (zeros lead), as real and imaginary parts; the last taps - 1 input
    // samples and room for a block after them; input samples since the last
    // output. In float: the filter has no feedback, and float's rounding (about
    // 1e-7 of the signal, -140 dB) lies far under its stopband of -74 dB.
    std::vector<float> tapsRe, tapsIm, history;
    uint32_t sinceOutput = 0;
    LowPassBiquadOf<DoublePair> baseband[2];  // lanes: real, imaginary
    double lastRe = 0, lastIm = 0;            // the baseband's last sample
    LowPassBiquad smoother;
};

struct FskFrontEndImplementation {
    const char* name;
    bool (*available)();
    // count input samples from 1 to FskPrepared::BLOCK; returns the output samples in out.
    uint32_t (*prepare)(FskFrontEndState& state, const float* samples, uint32_t count, FskPrepared& out);
};
enum { FSK_FRONT_END_COUNT = 2 };
extern const FskFrontEndImplementation FskFrontEnds[FSK_FRONT_END_COUNT];
// The first of them that the processor runs.
const FskFrontEndImplementation& bestFskFrontEnd();

// The baseline's and the AVX2 build's loops (fsk_front_end_avx2.cpp).
uint32_t prepareFskBaseline(FskFrontEndState& state, const float* samples, uint32_t count, FskPrepared& out);
uint32_t prepareFskAvx2(FskFrontEndState& state, const float* samples, uint32_t count, FskPrepared& out);
bool fskAvx2Available();
