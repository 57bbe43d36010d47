#pragma once
// A block's eight ToneEnergies entries as a value the tests can copy, compare and
// print, whether a detector posted them or zerbafon-decode printed them.
#include <array>
#include <cstdint>

#include "analysis/messages.h"

using Energies = std::array<uint16_t, 8>;

inline ToneEnergies toToneEnergies(const Energies& energies) {
    ToneEnergies out;
    for (int i = 0; i < 8; ++i) out.entries[i] = energies[i];
    return out;
}
