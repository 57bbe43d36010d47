#pragma once
// The loops of the q24 detector that run for every sample or sub-block: 32
// Goertzel filters in float over a sub-block, the sub-block's results turned to
// the signal's phase reference, and the low-pass that takes rates above 8400 Hz
// down to the bank's rate.
//
// One body (q24_filter_bank_body.h) compiled twice: for the target's baseline
// and, on x86-64, with AVX2 and FMA; Q24Detector takes the first set the
// processor can run. The sets round differently (FMA contracts a product and a
// sum into one rounding), far below anything a check measures: the tests run
// every set the processor has over one table of signals and expect the same presses.
#include <cstddef>
#include <cstdint>

enum { Q24_BANK_BINS = 32, Q24_LOW_PASS_ROWS = 8, Q24_MOST_POWERS = 12 };

// The filters' state and coefficients 2·cos(w), in float: over a sub-block (10
// to 55 samples at the bank's rate) float keeps a result to about 1e-5 of the
// sub-block's size (the tests' random sub-blocks).
struct Q24FilterBank {
    float coefficient[Q24_BANK_BINS];
    float s1[Q24_BANK_BINS];
    float s2[Q24_BANK_BINS];
};

// Each bin's phase reference e^{-iw(jM + M - 1)} for the sub-block j under way, its
// step e^{-iwM} from one sub-block to the next, and cos(w), sin(w). In float:
// rounding turns the reference by about 1e-7 radians a sub-block, and only the
// phase between the sub-blocks of one frame is measured, never the phase from
// the signal's start.
struct Q24Rotation {
    float re[Q24_BANK_BINS], im[Q24_BANK_BINS];
    float stepRe[Q24_BANK_BINS], stepIm[Q24_BANK_BINS];
    float cosW[Q24_BANK_BINS], sinW[Q24_BANK_BINS];
};

struct Q24Kernels {
    const char* name;
    bool (*available)();
    // The filters over x[0..count); the samples go to copy as doubles, and the
    // return value is their energy, Σ x².
    double (*filter)(Q24FilterBank& bank, const float* x, size_t count, double* copy);
    // The sub-block's DFTs (bins 0 to turned - 1, and on to a multiple of eight)
    // from the filters' state, times the reference: out holds re, im pairs, in
    // double. Then the reference steps (with one Newton step back to the unit
    // circle) and the filters start again from zero.
    void (*turn)(Q24FilterBank& bank, Q24Rotation& rotation, int turned, double* out);
    // A linear filter in blocks (Q24LowPass): each group of `inputs` samples of x
    // and the four state values give the next state and four outputs, all eight
    // as columns of 8 rows (state, then outputs) times the state and the inputs:
    // stateColumns the four in double, inputColumns one per input in float (the
    // inputs' part has no feedback; float rounds it to about 1e-7 of the signal).
    // Writes four floats per group to out.
    void (*lowPass)(const double* stateColumns, const float* inputColumns, uint32_t inputs, double* state,
                    const float* x, size_t groups, float* out);
    // pair = previous + last, and frame = (pairs[0] + pairs[1]) + (pairs[2] +
    // pairs[3]), over count doubles (a multiple of four); pair is one of pairs.
    void (*sumFrame)(const double* previous, const double* last, double* pair, const double* const pairs[4],
                     double* frame, int count);
    // power[k] = |Σ y[n]·e^{-i·omega[k]·n}|² over a frame y of length samples
    // (a multiple of four) for up to Q24_MOST_POWERS frequencies (radians per
    // sample, in (0, π)), in float: within about 2e-8 of length·Σy² over sin w. x holds y's four
    // quarters interleaved: x[4n + j] = y[j·length / 4 + n].
    void (*powers)(const float* x, size_t length, const double* omega, int count, double* power);
};

enum { Q24_KERNEL_SETS = 2 };
// Best first; the last runs everywhere.
extern const Q24Kernels* const Q24KernelSets[Q24_KERNEL_SETS];
// The first set the processor can run, chosen once.
const Q24Kernels& chosenQ24Kernels();

// The AVX2 and FMA copy (q24_filter_bank_avx2.cpp), unavailable where it is not
// built, and the baseline.
extern const Q24Kernels Q24KernelsAvx2, Q24KernelsBaseline;
