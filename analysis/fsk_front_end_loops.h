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
const uint32_t LANES = 4;

inline __attribute__((always_inline)) DoubleQuad loadQuad(const double* p) {
    DoubleQuad v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline __attribute__((always_inline)) void storeQuad(double* p, DoubleQuad v) { std::memcpy(p, &v, sizeof v); }

// Four samples of the baseband, z[n] and z[n-1] of each, to their clamped
// frequencies and powers.
inline __attribute__((always_inline)) void frequencies(const double* re, const double* im, double hzPerRadian,
                                                       double* frequency, double* power) {
    DoubleQuad r = loadQuad(re + 1), i = loadQuad(im + 1), previousR = loadQuad(re), previousI = loadQuad(im);
    // z[n]·conj(z[n-1]): its angle is the phase step.
    DoubleQuad crossRe = r * previousR + i * previousI;
    DoubleQuad crossIm = i * previousR - r * previousI;
    // Below the floor the filters only ring down after the signal stopped (their
    // state decays for ever without reaching 0); that ringing is no tone.
    MaskQuad silent = (MaskQuad)(crossRe * crossRe + crossIm * crossIm < SILENCE_FLOOR);
    DoubleQuad zero = {};
    DoubleQuad f = selectLanes(silent, zero, phaseAngles(crossIm, crossRe) * hzPerRadian);
    f = selectLanes((MaskQuad)(f < -CLAMP), zero - CLAMP, f);
    f = selectLanes((MaskQuad)(CLAMP < f), zero + CLAMP, f);
    storeQuad(frequency, f);
    storeQuad(power, r * r + i * i);
}

inline __attribute__((always_inline)) void prepare(FskFrontEndState& state, const float* samples, uint32_t count,
                                                   FskPrepared& out) {
    // The state in locals for the loop, so that it stays in registers rather than
    // going through memory beside the outputs at every sample.
    LowPassBiquadOf<DoublePair> first = state.baseband[0], second = state.baseband[1];
    LowPassBiquad smoothing = state.smoother;
    double re0 = state.oscRe, im0 = state.oscIm;
    const double stepRe = state.stepRe, stepIm = state.stepIm, hzPerRadian = state.hzPerRadian;
    uint32_t since = state.sinceRenormalised;  // samples since the last renormalisation, of RENORMALISE_EVERY
    // The baseband, one sample before the block first; zeros after its end.
    double re[FskPrepared::BLOCK + LANES], im[FskPrepared::BLOCK + LANES];
    re[0] = state.lastRe;
    im[0] = state.lastIm;
    for (uint32_t k = count + 1; k < count + LANES; ++k) re[k] = im[k] = 0;
    // Four samples at a time: the filters of one four, then the angles of the
    // four two before it, side by side, and their smoothing. The smoothing's chain
    // of operations runs beside the filters' chain, and the angles read the
    // baseband long after it was written (a wide read of narrow writes still
    // under way would wait for them).
    const uint32_t LAG = 2;
    auto filterFour = [&](uint32_t from) {
        for (uint32_t k = from; k < std::min(from + LANES, count); ++k) {
            float sample = samples[k];
            DoublePair mixed = {sample * re0, sample * im0};
            DoublePair z = second.filter(first.filter(mixed));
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
        }
    };
    auto finishFour = [&](uint32_t from) {
        frequencies(re + from, im + from, hzPerRadian, out.frequency + from, out.power + from);
        for (uint32_t k = from; k < std::min(from + LANES, count); ++k) out.smoothed[k] = smoothing.filter(out.frequency[k]);
    };
    const uint32_t fours = (count + LANES - 1) / LANES;
    for (uint32_t four = 0; four < fours + LAG; ++four) {
        if (four < fours) filterFour(four * LANES);
        if (four >= LAG) finishFour((four - LAG) * LANES);
    }
    state.baseband[0] = first;
    state.baseband[1] = second;
    state.smoother = smoothing;
    state.oscRe = re0;
    state.oscIm = im0;
    state.sinceRenormalised = since;
    state.lastRe = re[count];
    state.lastIm = im[count];
}

}  // namespace fsk_front_end

#pragma GCC diagnostic pop
