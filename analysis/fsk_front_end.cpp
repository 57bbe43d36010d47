#include "analysis/fsk_front_end.h"

#include "analysis/fsk_front_end_loops.h"
#include "analysis/processor_features.h"

static const double CENTRE = 1700;            // Hz, midway between mark and space in both modulations
static const double BASEBAND_CUTOFF = 1000;   // Hz: passes ±500 Hz tones and their keying sidebands
static const double SMOOTHING_CUTOFF = 1000;  // Hz: above the 600 Hz of alternating bits

static const double DECIMATED_LEAST = 8000;  // Hz: the lowest rate decimated to
static const double PASSBAND = 1500;         // Hz: the tones and their keying sidebands after the mixer

static double rateOf(uint32_t sampleRate) { return sampleRate ? sampleRate : 1; }

// The factor that brings the rate to 8 kHz or above, and below twice that.
static uint32_t factorOf(uint32_t sampleRate) {
    uint32_t factor = uint32_t(rateOf(sampleRate) / DECIMATED_LEAST);
    return factor > 1 ? factor : 1;
}

FskFrontEndState::FskFrontEndState(uint32_t sampleRate)
    : factor(factorOf(sampleRate)),
      outputRate(rateOf(sampleRate) / factor),
      latency(0),
      hzPerRadian(outputRate / (2 * M_PI)),
      stepRe(std::cos(2 * M_PI * CENTRE * factor / rateOf(sampleRate))),
      stepIm(-std::sin(2 * M_PI * CENTRE * factor / rateOf(sampleRate))),
      smoother(outputRate, SMOOTHING_CUTOFF, 0.7071) {
    // A fourth-order Butterworth low-pass as two sections.
    const double q[2] = {0.5412, 1.3066};
    for (int k = 0; k < 2; ++k) baseband[k] = LowPassBiquadOf<DoublePair>(outputRate, BASEBAND_CUTOFF, q[k]);
    if (factor == 1) return;
    // The windowed sinc: a Blackman window's transition from -0.02 to -74 dB takes
    // 5.5 / taps of the input rate.
    const double rate = rateOf(sampleRate), width = outputRate - 2 * PASSBAND;
    uint32_t taps = uint32_t(std::ceil(5.5 * rate / width)) | 1;
    uint32_t padded = (taps + 15) / 16 * 16;
    std::vector<double> h(taps);
    double sum = 0;
    for (uint32_t k = 0; k < taps; ++k) {
        double t = double(k) - (taps - 1) / 2.0, cutoff = outputRate / 2 / rate;  // of the input rate
        double sinc = t == 0 ? 2 * cutoff : std::sin(2 * M_PI * cutoff * t) / (M_PI * t);
        double phase = 2 * M_PI * k / (taps - 1);
        h[k] = sinc * (0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2 * phase));
        sum += h[k];
    }
    // Tap k meets the input k samples before the output's last one, x[n - k], so
    // mixing it down by e^(-iωn) turns the tap into h[k]·e^(iωk), and the output
    // is then multiplied by the oscillator's e^(-iωn).
    const double omega = 2 * M_PI * CENTRE / rate;
    tapsRe.assign(padded, 0);
    tapsIm.assign(padded, 0);
    for (uint32_t k = 0; k < taps; ++k) {
        tapsRe[padded - 1 - k] = float(h[k] / sum * std::cos(omega * k));
        tapsIm[padded - 1 - k] = float(h[k] / sum * std::sin(omega * k));
    }
    history.assign(padded - 1 + FskPrepared::BLOCK, 0);
    // The first output ends with input sample factor - 1, its oscillator there;
    // what it shows lies (taps - 1) / 2 samples before that sample.
    oscRe = std::cos(omega * (factor - 1));
    oscIm = -std::sin(omega * (factor - 1));
    latency = ((taps - 1) / 2.0 - (factor - 1)) / rate;
}

// The loops' vectors never leave them (phase_angle.h).
#pragma GCC diagnostic ignored "-Wpsabi"

__attribute__((flatten)) uint32_t prepareFskBaseline(FskFrontEndState& state, const float* samples, uint32_t count,
                                                 FskPrepared& out) {
    return fsk_front_end::prepare<DoublePair>(state, samples, count, out);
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
