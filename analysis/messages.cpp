/*
 * Pairs each non-throwing allocation with its matching delete, so exhausted memory reaches callers
 * as null.
 */
#include "analysis/messages.h"

#include <new>

int8_t* newSampleBlock(uint32_t count) { return new (std::nothrow) int8_t[count]; }

void releaseSampleBlock(int8_t* block) { delete[] block; }

ToneEnergies* newToneEnergies() { return new (std::nothrow) ToneEnergies(); }

void releaseToneEnergies(ToneEnergies* energies) { delete energies; }
