#include "analysis/key_classifier.h"

#include "analysis/tone_tables.h"

namespace {

// The keypad (KeypadKeys) without its fourth column, rows by low-group tone and
// columns by high-group tone:
//
//               1209 Hz  1336 Hz  1477 Hz
//      697 Hz      1        2        3
//      770 Hz      4        5        6
//      852 Hz      7        8        9
//      941 Hz      *        0        #
const int LOW_TONES = 4;   // entries 0 to 3, the rows
const int HIGH_TONES = 3;  // entries 4 to 6, the columns

// A tone of an equal pair holds about 0.6 of the block's power; at 0.25 the
// weaker tone of a pair may be down by about 5.5 dB and still count.
const double PRESENT_FROM = 0.25;
// A lone tone reaches about 1.2, so a tone at or above the whole power is no
// part of a pair.
const double PRESENT_BELOW = 1.0;
// Windowed samples under about one step on average: dither there would pass the
// ratio test, so such a block gives no key.
const unsigned QUIET_POWER = 16;

bool present(const ToneEnergies& energies, int tone) {
    double ratio = energies.entries[tone] / double(energies.entries[POWER_ENTRY]);
    return PRESENT_FROM <= ratio && ratio < PRESENT_BELOW;
}

// The one present tone among count entries from first on; -1 for none or several.
int onlyPresent(const ToneEnergies& energies, int first, int count) {
    int found = -1;
    for (int k = 0; k < count; ++k) {
        if (!present(energies, first + k)) continue;
        if (found >= 0) return -1;
        found = k;
    }
    return found;
}

}  // namespace

char classifyKey(const ToneEnergies& energies) {
    if (energies.entries[POWER_ENTRY] < QUIET_POWER) return 0;
    int row = onlyPresent(energies, 0, LOW_TONES);
    int column = onlyPresent(energies, LOW_TONES, HIGH_TONES);
    if (row < 0 || column < 0) return 0;
    return KeypadKeys[row][column];
}
