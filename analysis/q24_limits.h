#pragma once
// The q24 detector's own limits and small helpers, shared by its source files
// (q24_detector.cpp, q24_frame_judge.cpp, q24_voicing.cpp, q24_press_judge.cpp);
// not an interface: include it nowhere else.

#include "analysis/q24_detector.h"
#include "analysis/tone_tables.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// The eight tones (KeypadFrequencies), low group first; bins 8 to 15 are their
// second harmonics.
inline double nominal(int b) { return KeypadFrequencies[b]; }
const int HARMONIC = 8;
// Bins 16 to 24 watch where no tone of a key lies: below the low group, between
// the groups and above the high group, each 100 Hz or more from the nearest tone
// (on the frame's response nulls at multiples of 50 Hz from nominal tones). Voiced
// speech that matches a key with two of its harmonics has others there; a key in
// white noise has only the noise.
const int GUARD = 16;
const double GUARDS[9] = {447, 497, 547, 597, 1041, 1075, 1109, 1733, 1783};

inline double binFrequency(int b) { return b < HARMONIC ? nominal(b) : b < GUARD ? 2 * nominal(b - HARMONIC) : GUARDS[b - GUARD]; }

// The low-pass above FILTER_ABOVE (q24_detector.cpp) keeps the band up to here.
const double FILTER_CUTOFF = 3700;
const double MIN_AMPLITUDE = 0.0022387; // -53 dBFS: 8 dB below the quietest key, 7 above the loudest rejection
const double RELATIVE_PEAK = 0.25;      // 6 dB, in power
const double FREQUENCY_TOLERANCE = 0.025;
// A clean frame or press: its tones hold this share of its energy or more.
const double CLEAN_SHARE = 0.6;
// A short press's frames (Q24Detector::emitShort): its key's tones hold this
// share of their energy or more.
const double SHORT_SHARE = 0.6;
const double HARMONIC_LIMIT = 0.45;     // of the rate: above it a harmonic is not checked
// The twist correction undoes at most 4.4 dB (a tone 1.5 % off loses up to 3.5 dB):
// a tone far enough off to be taken for a near one through the frame's sidelobes
// (-18 dB and less) then stays too weak for the twist test.
const double MIN_RESPONSE = 0.6;

inline double squared(double re, double im) { return re * re + im * im; }

// The two tones of a key, low first.
inline void tonesOf(char key, double expected[2], int bins[2]) {
    int row = 0, column = 0;
    while (row < 3 && !std::strchr(KeypadKeys[row], key)) ++row;
    while (column < 3 && KeypadKeys[row][column] != key) ++column;
    bins[0] = row, bins[1] = 4 + column;
    expected[0] = nominal(row), expected[1] = nominal(4 + column);
}

// The place in KeypadKeys, row by row, of the key of a pair of tones (low, high).
inline int keyIndexOf(const int tone[2]) { return tone[0] * KEYPAD_COLUMNS + tone[1] - 4; }

// The amplitude ratio of a level difference in dB (folded by the compiler for a constant).
inline double ratioOf(double db) { return std::pow(10.0, db / 20); }

// The nearest whole number, ties to even, as std::nearbyint gives it in the
// default rounding mode, without a call (the x86-64 baseline has no instruction
// for it): past 2^51 every double is whole. Where doubles are computed wider
// (the x87 of i686 builds) the sum would keep the fraction: the library there.
inline double nearest(double v) {
#if FLT_EVAL_METHOD == 0
    const double SHIFT = 6755399441055744.0;  // 1.5 · 2^52
    return std::fabs(v) < 0x1p51 ? (v + SHIFT) - SHIFT : v;
#else
    return std::nearbyint(v);
#endif
}

}  // namespace
