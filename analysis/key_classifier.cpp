#include "key_classifier.h"

#include "tone_tables.h"

namespace {

const unsigned KEY_MASKS[12] = {0x11, 0x21, 0x41, 0x12, 0x22, 0x42,
                                0x14, 0x24, 0x44, 0x18, 0x28, 0x48};
const char KEYS[] = "123456789*0#";
const unsigned QUIET_POWER = 16;

}  // namespace

char classifyKey(const ToneEnergies& energies) {
    if (energies.entries[POWER_ENTRY] < QUIET_POWER) return 0;
    double total = energies.entries[POWER_ENTRY];
    unsigned mask = 0;
    for (int i = 0; i < TONE_COUNT; ++i) {
        double ratio = energies.entries[i] / total;
        if (0.25 <= ratio && ratio < 1.0) mask |= 1u << i;
    }
    for (int position = 0; position < 12; ++position)
        if (KEY_MASKS[position] == mask) return KEYS[position];
    return 0;
}
