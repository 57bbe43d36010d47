#pragma once
// The front end's loops (fsk_front_end.h), included by each file that builds
// them for its instructions.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "analysis/fsk_front_end.h"
#include "analysis/phase_angle.h"

// As in phase_angle.h: every function here is inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace fsk_front_end {

const double CLAMP = 1500;  // Hz: beyond any tone, so only clicks are cut
// |z|⁴ of a baseband at about -150 dBFS (|z| = 1e-7.5): far below one step of a
// 24-bit sample, far above where the filters' ringing ends in denormals.
const double SILENCE_FLOOR = 1e-30;
const uint32_t RENORMALISE_EVERY = 1024;  // samples; the rounding drift stays below 1e-13
const uint32_t LANES = 4;      // the most the loops take side by side
const uint32_t FIR_LANES = 8;  // floats

template <typename Double>
inline __attribute__((always_inline)) Double loadLanes(const double* p) {
    Double v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename Double>
inline __attribute__((always_inline)) void storeLanes(double* p, Double v) {
    std::memcpy(p, &v, sizeof v);
}

// A few samples of the baseband, z[n] and z[n-1] of each, to their clamped
// frequencies and powers.
template <typename Double>
inline __attribute__((always_inline)) void frequencies(const double* re, const double* im, double hzPerRadian,
                                                       double* frequency, double* power) {
    typedef typename MaskOf<Double>::type Mask;
    Double r = loadLanes<Double>(re + 1), i = loadLanes<Double>(im + 1);
    Double previousR = loadLanes<Double>(re), previousI = loadLanes<Double>(im);
    // z[n]·conj(z[n-1]): its angle is the phase step.
    Double crossRe = r * previousR + i * previousI;
    Double crossIm = i * previousR - r * previousI;
    // Below the floor the filters only ring down after the signal stopped (their
    // state decays for ever without reaching 0); that ringing is no tone.
    Mask silent = (Mask)(crossRe * crossRe + crossIm * crossIm < SILENCE_FLOOR);
    Double zero = {};
    Double angle = phaseAngles(crossIm, crossRe);
    Double f = selectLanes(silent, zero, angle * hzPerRadian);
    f = selectLanes((Mask)(f < -CLAMP), zero - CLAMP, f);
    f = selectLanes((Mask)(CLAMP < f), zero + CLAMP, f);
    storeLanes(frequency, f);
    storeLanes(power, r * r + i * i);
}

// The decimating FIR's output that ends with window[taps - 1]: the mixed-down
// baseband before the oscillator's turn, as (real, imaginary). Eight lanes of
// float in every build (two vectors of four without AVX), so that the sums are
// added in one order.
typedef float FloatOctet __attribute__((vector_size(32)));
inline __attribute__((always_inline)) FloatOctet loadOctet(const float* p) {
    FloatOctet v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline __attribute__((always_inline)) DoublePair firOutput(const float* window, const float* tapsRe,
                                                           const float* tapsIm, uint32_t taps) {
    // Two octets a turn (taps is a multiple of 16), in sums of their own.
    FloatOctet re = {}, im = {}, re2 = {}, im2 = {};
#pragma GCC unroll 4
    for (uint32_t t = 0; t < taps; t += 2 * FIR_LANES) {
        FloatOctet x = loadOctet(window + t), x2 = loadOctet(window + t + FIR_LANES);
        re += loadOctet(tapsRe + t) * x;
        im += loadOctet(tapsIm + t) * x;
        re2 += loadOctet(tapsRe + t + FIR_LANES) * x2;
        im2 += loadOctet(tapsIm + t + FIR_LANES) * x2;
    }
    re += re2, im += im2;
    // Both sums' lanes added side by side, halves onto halves: lane k + lane k + 4,
    // then + 2, then + 1.
    FloatOctet h = __builtin_shufflevector(re, im, 0, 1, 2, 3, 8, 9, 10, 11) +
                   __builtin_shufflevector(re, im, 4, 5, 6, 7, 12, 13, 14, 15);
    h = h + __builtin_shufflevector(h, h, 2, 3, 0, 1, 6, 7, 4, 5);
    return DoublePair{double(h[0] + h[1]), double(h[4] + h[5])};
}

// Lane: the vector of doubles the angles are taken in.
template <typename Lane, bool Decimating>
inline __attribute__((always_inline)) uint32_t prepareBlock(FskFrontEndState& state, const float* samples,
                                                            uint32_t count, FskPrepared& out) {
    // Decimating, the block's samples go after the last taps - 1 of the one before,
    // and output j ends with sample first + j·factor of the block.
    const uint32_t factor = state.factor, taps = uint32_t(state.tapsRe.size());
    float* history = state.history.data();
    uint32_t outputs = count, first = 0;
    if (Decimating) {
        std::memcpy(history + taps - 1, samples, count * sizeof *samples);
        outputs = (state.sinceOutput + count) / factor;
        first = factor - 1 - state.sinceOutput;
    }
    // The state in locals for the loop, so that it stays in registers rather than
    // going through memory beside the outputs at every sample.
    LowPassBiquadOf<DoublePair> first1 = state.baseband[0], second = state.baseband[1];
    LowPassBiquad smoothing = state.smoother;
    double re0 = state.oscRe, im0 = state.oscIm;
    const double stepRe = state.stepRe, stepIm = state.stepIm, hzPerRadian = state.hzPerRadian;
    uint32_t since = state.sinceRenormalised;  // outputs since the last renormalisation, of RENORMALISE_EVERY
    // The baseband, one sample before the block first; zeros after its end.
    double re[FskPrepared::BLOCK + LANES], im[FskPrepared::BLOCK + LANES];
    re[0] = state.lastRe;
    im[0] = state.lastIm;
    for (uint32_t k = outputs + 1; k < outputs + LANES; ++k) re[k] = im[k] = 0;
    // A lane's width of samples at a time: the filters of one group, and beside
    // them, sample by sample, the smoothing of the group LAG groups before it,
    // whose angles are taken side by side as the group begins. The filters' and
    // the smoothing's chains of dependent operations run in the same stretch of
    // instructions, so that the processor overlaps them; the angles read the
    // baseband long after it was written (a wide read of narrow writes still
    // under way would wait for them).
    const uint32_t WIDTH = sizeof(Lane) / sizeof(double), LAG = 8 / WIDTH;
    const float* tapsRe = state.tapsRe.data();
    const float* tapsIm = state.tapsIm.data();
    auto filter = [&](uint32_t k) {
        DoublePair mixed;
        if (Decimating) {
            DoublePair y = firOutput(history + first + k * factor, tapsRe, tapsIm, taps);
            mixed = DoublePair{y[0] * re0 - y[1] * im0, y[0] * im0 + y[1] * re0};
        } else {
            float sample = samples[k];
            mixed = DoublePair{sample * re0, sample * im0};
        }
        DoublePair z = second.filter(first1.filter(mixed));
        re[k + 1] = z[0];
        im[k + 1] = z[1];
        double rotatedRe = re0 * stepRe - im0 * stepIm;
        im0 = re0 * stepIm + im0 * stepRe;
        re0 = rotatedRe;
        // After the first sample's step and every RENORMALISE_EVERY-th after it.
        bool renormalise = since == 0;
        since = since + 1 == RENORMALISE_EVERY ? 0 : since + 1;
        if (renormalise) {
            double norm = std::sqrt(re0 * re0 + im0 * im0);
            re0 /= norm;
            im0 /= norm;
        }
    };
    double* frequency = out.frequency;
    double* smoothed = out.smoothed;
    const uint32_t groups = (outputs + WIDTH - 1) / WIDTH, behind = LAG * WIDTH;
    uint32_t group = 0;
    // The first groups: filters alone.
    for (; group < LAG && group < groups; ++group)
        for (uint32_t k = group * WIDTH; k < group * WIDTH + WIDTH && k < outputs; ++k) filter(k);
    // Whole groups to filter, and one to smooth.
    for (; (group + 1) * WIDTH <= outputs; ++group) {
        uint32_t from = group * WIDTH;
        frequencies<Lane>(re + from - behind, im + from - behind, hzPerRadian, frequency + from - behind,
                          out.power + from - behind);
        for (uint32_t j = 0; j < WIDTH; ++j) {
            filter(from + j);
            smoothed[from - behind + j] = smoothing.filter(frequency[from - behind + j]);
        }
    }
    // The rest: what is left to filter, then to smooth.
    uint32_t smoothFrom = group >= LAG ? (group - LAG) * WIDTH : 0;
    for (uint32_t k = group * WIDTH; k < outputs; ++k) filter(k);
    for (uint32_t from = smoothFrom; from < outputs; from += WIDTH) {
        frequencies<Lane>(re + from, im + from, hzPerRadian, frequency + from, out.power + from);
        for (uint32_t k = from; k < from + WIDTH && k < outputs; ++k) smoothed[k] = smoothing.filter(frequency[k]);
    }
    state.baseband[0] = first1;
    state.baseband[1] = second;
    state.smoother = smoothing;
    state.oscRe = re0;
    state.oscIm = im0;
    state.sinceRenormalised = since;
    state.lastRe = re[outputs];
    state.lastIm = im[outputs];
    if (Decimating) {
        std::memmove(history, history + count, (taps - 1) * sizeof *history);
        state.sinceOutput = (state.sinceOutput + count) % factor;
    }
    return outputs;
}

template <typename Lane>
inline __attribute__((always_inline)) uint32_t prepare(FskFrontEndState& state, const float* samples, uint32_t count,
                                                       FskPrepared& out) {
    return state.factor > 1 ? prepareBlock<Lane, true>(state, samples, count, out)
                            : prepareBlock<Lane, false>(state, samples, count, out);
}

}  // namespace fsk_front_end

#pragma GCC diagnostic pop
