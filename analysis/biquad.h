#pragma once
// A second-order low-pass section (bilinear transform of the analogue prototype,
// as in the common audio-filter cookbook), in double precision: its poles come
// close to 1 at high sample rates, where float coefficients would drift.
//
// Value is double, or a vector of doubles (GCC's vector extension) for lanes
// that pass through the same filter side by side, each as the scalar filter
// would compute it: the real and imaginary parts of a complex baseband.
#include <cmath>

#include "analysis/double_lanes.h"

// A 32-bit build without SSE warns (-Wpsabi) that filter returns a vector of
// doubles by value; it is always inlined, so no call is left for a calling
// convention to apply to (nor one of a build for other instructions).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

template <typename Value>
class LowPassBiquadOf {
public:
    LowPassBiquadOf() = default;
    // cutoff in Hz, kept below 0.45 of the rate so the design stays stable;
    // q = 0.7071 is one Butterworth pole pair, 0.5412 and 1.3066 the two of a fourth order.
    LowPassBiquadOf(double sampleRate, double cutoff, double q) {
        if (cutoff > 0.45 * sampleRate) cutoff = 0.45 * sampleRate;
        double w0 = 2 * M_PI * cutoff / sampleRate;
        double alpha = std::sin(w0) / (2 * q);
        double c = std::cos(w0);
        double a0 = 1 + alpha;
        b0 = (1 - c) / 2 / a0;
        b1 = (1 - c) / a0;
        b2 = b0;
        a1 = -2 * c / a0;
        a2 = (1 - alpha) / a0;
    }

    void clear() { s1 = s2 = Value{}; }
    // The two state values, for the same filter run in another form.
    void getState(Value& first, Value& second) const { first = s1, second = s2; }
    void setState(Value first, Value second) { s1 = first, s2 = second; }

    inline __attribute__((always_inline)) Value filter(Value x) {
        // Transposed direct form II: two state values.
        Value y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

private:
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    Value s1{}, s2{};
};

#pragma GCC diagnostic pop

using LowPassBiquad = LowPassBiquadOf<double>;
