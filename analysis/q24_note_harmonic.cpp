#include "analysis/q24_note_harmonic.h"

#include <cmath>

namespace {

// The values added up along a turn per hop, over stretches: the sum of the
// stretches' powers.
double powerAlong(const std::complex<double>* values, size_t count, double turn, size_t stretch) {
    double power = 0;
    for (size_t from = 0; from < count; from += stretch) {
        std::complex<double> sum = 0;
        for (size_t k = from; k < count && k < from + stretch; ++k) sum += values[k] * std::polar(1.0, -turn * double(k - from));
        power += std::norm(sum);
    }
    return power;
}

}  // namespace

double lockedHarmonicShare(const std::complex<double>* tone, const std::complex<double>* harmonic, size_t count,
                           double turn, size_t stretch) {
    if (stretch == 0) stretch = count;
    double own = powerAlong(tone, count, turn, stretch);
    return own > 0 ? powerAlong(harmonic, count, 2 * turn, stretch) / own : 0;
}
