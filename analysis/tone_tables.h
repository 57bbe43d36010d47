#pragma once
// The detector's fixed inputs: the seven DTMF frequencies, a sine table of
// signed bytes and a Hann window of 16-bit weights, all built once per run.
#include <cstdint>

enum { TONE_COUNT = 7, SINE_TABLE_SIZE = 256 };

// The keypad, for both detectors: its eight frequencies, 697, 770, 852, 941 Hz
// (low group, the rows), 1209, 1336, 1477, 1633 Hz (high group, the columns), and
// its keys by row and column.
enum { KEYPAD_TONES = 8, KEYPAD_ROWS = 4, KEYPAD_COLUMNS = 4 };
extern const uint32_t KeypadFrequencies[KEYPAD_TONES];
extern const char KeypadKeys[KEYPAD_ROWS][KEYPAD_COLUMNS + 1];  // "123A", "456B", "789C", "*0#D"

// The grid detector takes the first TONE_COUNT of them: every later stage (bits of
// the classifier, bars of the grid) keeps this order. There is no 1633 Hz tone
// there, so the keys A to D are not detected.

// One period of sine at amplitude 122 (not 127): entry i = floor(sin(i·2π/256)·122 + 1/2).
// Entry (i + 64) mod 256 is then the cosine of the same angle.
extern int8_t SineTable[SINE_TABLE_SIZE];
void buildSineTable(int8_t table[SINE_TABLE_SIZE]);

// The periodic Hann window, weight i = floor((1 - cos(2π·i/n))·128 + 1/2),
// 0 to 256: a weight times a signed 8-bit sample always fits in 16 bits.
class WindowTable {
public:
    WindowTable() = default;
    WindowTable(const WindowTable&) = delete;
    WindowTable& operator=(const WindowTable&) = delete;
    ~WindowTable();

    // Releases any array held, then allocates and fills n weights.
    void build(uint32_t n);
    const int16_t* weights() const { return array; }
    uint32_t length() const { return size; }

private:
    int16_t* array = nullptr;
    uint32_t size = 0;
};

extern WindowTable windowTable;
