#pragma once
// ToneRows: the sine values of whole blocks, laid out so that a block's fourteen
// correlator sums become fourteen dot products (see block_sums.h).
//
// A detector that started with every phase 0 begins each block with phases whose
// lower byte is 0: a block is 256 detector samples and 256·increment is a multiple
// of 256. With the upper byte o at the block's start, sample j of the block reads
// the sine table at (o + q_j) mod 256, q_j the upper byte of j·increment mod 65536,
// because a lower byte of 0 carries nothing into the upper one. So per tone there
// are only 256 distinct rows of 256 table values, one per start o; the cosine of
// start o is the sine row of start o + 64.
//
// Size: 7 tones · 256 starts · 256 samples = 458,752 bytes, built once per set of
// increments (0.12 ms with AVX2's byte shuffles, 0.32 ms in plain reads, on the
// build machine) and only read afterwards, so any number of
// detectors on any number of threads can share one.
#include <cstddef>
#include <cstdint>

#include "analysis/tone_tables.h"

class ToneRows {
public:
    enum { STARTS = 256, ROW_LENGTH = 256 };

    ToneRows() = default;
    ToneRows(const ToneRows&) = delete;
    ToneRows& operator=(const ToneRows&) = delete;
    ~ToneRows();

    // Fills the rows from SineTable for these increments; false (nothing held)
    // when the memory cannot be had.
    bool build(const uint16_t increments[TONE_COUNT]);
    bool fits(const uint16_t increments[TONE_COUNT]) const;
    // The ROW_LENGTH table values tone i reads in a block that starts at upper phase byte o.
    const int8_t* row(int tone, uint8_t start) const { return values + (size_t(tone) * STARTS + start) * ROW_LENGTH; }

private:
    int8_t* values = nullptr;
    uint16_t built[TONE_COUNT] = {};
};

// One tone's upper phase bytes q_j over a block that starts at phase 0.
void rowSteps(uint16_t increment, uint8_t steps[ToneRows::ROW_LENGTH]);
// The row of start o from those steps: the values ToneRows::row gives, made on the spot.
void makeRow(const uint8_t steps[ToneRows::ROW_LENGTH], uint8_t start, int8_t row[ToneRows::ROW_LENGTH]);
// Its copies: the baseline, and the AVX2 one where the build has it (null elsewhere;
// makeRow takes it where the processor has AVX2).
typedef void (*MakeRow)(const uint8_t* steps, uint8_t start, int8_t* row);
extern const MakeRow makeRowBaseline, makeRowAvx2;
