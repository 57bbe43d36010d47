#include "analysis/tone_rows.h"

#include <new>

ToneRows::~ToneRows() { delete[] values; }

bool ToneRows::build(const uint16_t increments[TONE_COUNT]) {
    if (!values) values = new (std::nothrow) int8_t[size_t(TONE_COUNT) * STARTS * ROW_LENGTH];
    if (!values) return false;
    for (int i = 0; i < TONE_COUNT; ++i) {
        built[i] = increments[i];
        uint8_t steps[ROW_LENGTH];
        rowSteps(increments[i], steps);
        for (int o = 0; o < STARTS; ++o) makeRow(steps, uint8_t(o), values + (size_t(i) * STARTS + o) * ROW_LENGTH);
    }
    return true;
}

bool ToneRows::fits(const uint16_t increments[TONE_COUNT]) const {
    if (!values) return false;
    for (int i = 0; i < TONE_COUNT; ++i)
        if (built[i] != increments[i]) return false;
    return true;
}

void rowSteps(uint16_t increment, uint8_t steps[ToneRows::ROW_LENGTH]) {
    uint16_t phase = 0;
    for (int j = 0; j < ToneRows::ROW_LENGTH; ++j, phase = uint16_t(phase + increment)) steps[j] = uint8_t(phase >> 8);
}

void makeRow(const uint8_t steps[ToneRows::ROW_LENGTH], uint8_t start, int8_t row[ToneRows::ROW_LENGTH]) {
    for (int j = 0; j < ToneRows::ROW_LENGTH; ++j) row[j] = SineTable[uint8_t(start + steps[j])];
}
