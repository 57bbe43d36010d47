// The q24 detector's voicing check: whether a frame's two tones sit among the
// harmonics of one voice (or note) that fills the frequencies beside them.
#include "analysis/q24_detector.h"

#include "analysis/q24_limits.h"

#include <cmath>
#include <utility>

namespace {

// Voicing: two tones that are harmonics n and m of one fundamental (their ratio
// within 1.2 % of m/n, the fundamental 70 Hz or more) are checked for harmonics
// n - 1, n + 1, m - 1 and m + 1 beside them.
const double PITCH_RATIO_FIT = 0.012;
const double MIN_PITCH = 70;
const double MIN_NEIGHBOUR = 200;        // Hz: below it a telephone line carries little
const int PITCH_CANDIDATES = 2;
const double MIN_SEPARATION = 110;      // Hz from either tone: outside the Hann main lobe of 20 ms

static_assert(PITCH_CANDIDATES * 6 <= Q24_MOST_POWERS, "the voicing's frequencies in one pass");

}  // namespace

// A frequency whose power the harmonics' test takes: in the band, and outside the
// window's main lobe about either tone.
bool Q24Detector::measurable(double f, double low, double high) const {
    if (f < MIN_NEIGHBOUR || f > HARMONIC_LIMIT * sampleRate || f > FILTER_CUTOFF) return false;
    return std::fabs(f - low) >= MIN_SEPARATION && std::fabs(f - high) >= MIN_SEPARATION;
}

// How strongly the frame holds the harmonics beside two tones taken as harmonics
// of one fundamental: over the (up to PITCH_CANDIDATES) best-fitting fundamentals,
// the largest of the third-strongest neighbour's power (or the weakest, with
// fewer than four neighbours in the band). 0 when no fundamental fits.
double Q24Detector::voicing(double low, double high) const {
    struct Fit {
        int n, m;
        double error;
    } fits[PITCH_CANDIDATES];
    int found = 0;
    double ratio = high / low;
    // The fundamentals of MIN_PITCH or more: n up to the last with low / n >= MIN_PITCH
    // (the quotient falls as n grows), from its estimate, not a division each n.
    int last = int(low / MIN_PITCH);
    while (low / (last + 1) >= MIN_PITCH) ++last;
    while (last >= 2 && !(low / last >= MIN_PITCH)) --last;
    for (int n = 2; n <= last; ++n) {
        double scaled = ratio * n;
        int m = int(nearest(scaled));
        // Off the fit by far more than rounding: no division needed to refuse it.
        if (std::fabs(scaled - m) > (PITCH_RATIO_FIT + 1e-9) * m) continue;
        double error = std::fabs(scaled / m - 1);
        if (error > PITCH_RATIO_FIT) continue;
        Fit fit = {n, m, error};
        if (found < PITCH_CANDIDATES) {
            fits[found++] = fit;
            continue;
        }
        // A fundamental and its half fit equally well: the later (lower) one gives way.
        int worst = 0;
        for (int k = 1; k < found; ++k)
            if (fits[k].error >= fits[worst].error) worst = k;
        if (error < fits[worst].error) fits[worst] = fit;
    }
    // Four harmonics and two floors for each fundamental, measured together.
    double frequency[PITCH_CANDIDATES * 6];
    int harmonicCount[PITCH_CANDIDATES], floorCount[PITCH_CANDIDATES];
    int count = 0;
    for (int k = 0; k < found; ++k) {
        double pitch = (low + high) / (fits[k].n + fits[k].m);
        harmonicCount[k] = floorCount[k] = 0;
        for (int h : {fits[k].n - 1, fits[k].n + 1, fits[k].m - 1, fits[k].m + 1})
            if (measurable(h * pitch, low, high)) frequency[count++] = h * pitch, ++harmonicCount[k];
        // Between harmonics, away from the tones: the floor a voice's harmonics stand above.
        for (double h : {fits[k].n - 1.5, fits[k].m + 1.5})
            if (measurable(h * pitch, low, high)) frequency[count++] = h * pitch, ++floorCount[k];
    }
    if (count == 0) return 0;
    windowFrame();
    double power[PITCH_CANDIDATES * 6];
    powersAt(frequency, count, power);

    double strongest = 0;
    const double* heard = power;
    for (int k = 0; k < found; ++k) {
        int usable = harmonicCount[k];
        double floor = 0;
        for (int f = 0; f < floorCount[k]; ++f) floor += heard[usable + f] / floorCount[k];
        double sorted[4];
        for (int i = 0; i < usable; ++i) sorted[i] = heard[i];
        heard += usable + floorCount[k];
        if (usable == 0) continue;
        // Sorted down; the third strongest of four, else the weakest.
        for (int i = 1; i < usable; ++i)
            for (int j = i; j > 0 && sorted[j] > sorted[j - 1]; --j) std::swap(sorted[j], sorted[j - 1]);
        double v = sorted[usable >= 3 ? 2 : usable - 1] - floor;
        if (v > strongest) strongest = v;
    }
    return strongest;
}
