/*
 * Pins the integer tables and rate settings the tone detector works with. The sine and window
 * tables are compared with known entries and their symmetries, and setRate is checked for the
 * group size and phase increments it derives. Exact values matter, since a different rounding
 * would change the detector's energies.
 */
#include <gtest/gtest.h>

#include "analysis/tone_detector.h"
#include "analysis/tone_tables.h"

TEST(SineTable, KnownEntries) {
    int8_t table[SINE_TABLE_SIZE];
    buildSineTable(table);
    // Entries are rounded, not truncated: with a peak of 122, entry 1 is 122 * sin(2 * pi / 256) =
    // 2.99, which gives 3.
    const int first[] = {0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 35, 38};
    for (int i = 0; i < 14; ++i) EXPECT_EQ(table[i], first[i]) << "entry " << i;
    EXPECT_EQ(table[64], 122);
    EXPECT_EQ(table[192], -122);
    EXPECT_EQ(table[128], 0);
}

TEST(SineTable, Antisymmetric) {
    int8_t table[SINE_TABLE_SIZE];
    buildSineTable(table);
    // Starts at 1 because entry 0 would pair with index 256, past the period; entry 128 is its own
    // mirror.
    for (int i = 1; i < 128; ++i) EXPECT_EQ(table[256 - i], -table[i]) << "entry " << i;
}

TEST(WindowTable, KnownEntriesAndSymmetry) {
    WindowTable window;
    window.build(256);
    ASSERT_EQ(window.length(), 256u);
    const int16_t* w = window.weights();
    const int first[] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 3, 4, 5, 6, 6, 7, 9};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(w[i], first[i]) << "entry " << i;
    // The peak of 256 does not fit eight bits, hence the 16-bit weights. Rounding makes it seven
    // entries wide: entry 125 is 255.65 and becomes 256, entry 124 is 255.38 and becomes 255.
    for (int i = 125; i <= 131; ++i) EXPECT_EQ(w[i], 256) << "entry " << i;
    EXPECT_EQ(w[124], 255);
    // Symmetric about entry 128, as a periodic window is, so entry 0 has no partner.
    for (int i = 1; i < 256; ++i) EXPECT_EQ(w[256 - i], w[i]) << "entry " << i;
}

TEST(WindowTable, RebuildReplacesTheArray) {
    WindowTable window;
    window.build(256);
    window.build(8);  // periodic Hann of 8: 0, 37, 128, 219, 256, 219, 128, 37
    ASSERT_EQ(window.length(), 8u);
    const int expected[] = {0, 37, 128, 219, 256, 219, 128, 37};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(window.weights()[i], expected[i]) << "entry " << i;
}

struct IncrementCase {
    uint32_t rate;
    uint32_t groupSize;
    // Phase steps per detector sample, where 65536 is a full turn. Grouping lowers the rate first:
    // 697 Hz at 44100 Hz in groups of 3 is 697 * 65536 / 14700 = 3107.39, kept as 3107. At 500 Hz
    // the step of 91357 wraps to 25821.
    uint16_t increments[TONE_COUNT];
};

// Truncated, never rounded (697 Hz at 8 kHz is 5709.82), and only the low 16 bits kept.
const IncrementCase incrementCases[] = {
    {8000, 1, {5709, 6307, 6979, 7708, 9904, 10944, 12099}},
    {500, 1, {25821, 35389, 46137, 57802, 27394, 44040, 62521}},
    {16000, 1, {2854, 3153, 3489, 3854, 4952, 5472, 6049}},
    {44100, 3, {3107, 3432, 3798, 4195, 5390, 5956, 6584}},
};

TEST(ToneDetectorRate, IncrementsAndGroupSize) {
    for (const IncrementCase& c : incrementCases) {
        ToneDetector detector;
        detector.setRate(c.rate);
        EXPECT_EQ(detector.groupSize(), c.groupSize) << c.rate << " Hz";
        for (int i = 0; i < TONE_COUNT; ++i)
            EXPECT_EQ(detector.increment(i), c.increments[i]) << c.rate << " Hz, tone " << i;
    }
}

// The group size is the rate over 16000, rounded up: 16000 still gives 1, while 16001 already
// gives 2.
TEST(ToneDetectorRate, GroupSizeKeepsTheDetectorAtOrBelow16kHz) {
    const uint32_t rates[][2] = {{8000, 1}, {11025, 1}, {16000, 1}, {16001, 2}, {22050, 2},
                                 {32000, 2}, {44100, 3}, {48000, 3}, {96000, 6}, {192000, 12}};
    for (const auto& r : rates) {
        ToneDetector detector;
        detector.setRate(r[0]);
        EXPECT_EQ(detector.groupSize(), r[1]) << r[0] << " Hz";
    }
}

// A rate of 0 has no meaningful step, so the increments must be 0 rather than the result of a
// division by zero.
TEST(ToneDetectorRate, ZeroRateLeavesIncrementsZero) {
    ToneDetector detector;
    detector.setRate(0);
    for (int i = 0; i < TONE_COUNT; ++i) EXPECT_EQ(detector.increment(i), 0);
}
