/*
 * Computes the sine table and the Hann window in floating point once, leaving integers for the
 * per-sample work; both must be built before use.
 */
#include "analysis/tone_tables.h"

#include <cmath>
#include <new>

const uint32_t KeypadFrequencies[KEYPAD_TONES] = {697, 770, 852, 941, 1209, 1336, 1477, 1633};
const char KeypadKeys[KEYPAD_ROWS][KEYPAD_COLUMNS + 1] = {"123A", "456B", "789C", "*0#D"};

int8_t SineTable[SINE_TABLE_SIZE];
WindowTable windowTable;

void buildSineTable(int8_t table[SINE_TABLE_SIZE]) {
    for (int i = 0; i < SINE_TABLE_SIZE; ++i)
        table[i] = static_cast<int8_t>(std::floor(std::sin(i * M_PI / 128) * 122 + 0.5));
}

WindowTable::~WindowTable() { delete[] array; }

void WindowTable::build(uint32_t n) {
    delete[] array;
    array = new (std::nothrow) int16_t[n];
    // After a failed allocation the length is 0 and nothing is filled.
    size = array ? n : 0;
    // For n = 256, weights 0, 64 and 128 are 0, 128 and 256.
    for (uint32_t i = 0; i < size; ++i)
        array[i] = static_cast<int16_t>(std::floor((1 - std::cos(2 * M_PI * i / n)) * 128 + 0.5));
}
