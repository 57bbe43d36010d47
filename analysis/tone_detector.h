#pragma once
// ToneDetector: how strongly each DTMF tone is present in every block of 256
// samples, and how much power the block holds.
//
// A bank of seven quadrature correlators, all in integers:
//   - each signed 8-bit sample x is weighted by the Hann window at its position
//     in the block and rounded back to a signed byte w = floor(weight·x/256 + 1/2);
//   - per tone, a 16-bit phase accumulator (65536 = one circle) picks the sine
//     and cosine from the 256-entry SineTable by its upper byte, and w times
//     each is added to a 32-bit sum; the phase then steps by the tone's increment;
//   - w·w is added to the power sum.
// After the 256th sample the block's ToneEnergies are formed: per tone, both sums
// are shifted right by 12 and cut to their low eight bits (a wrap, not a clamp:
// a single tone louder than about 67 wraps where its phase lines up with one sum,
// a pair of tones of at most 63 each never does) and the entry is a² + b²; entry 7
// is the power sum / 16, low 16 bits (a constant 127 wraps it). The block is
// posted as WM_TONEENERGIES and the block state starts afresh. Block boundaries
// fall wherever the 256th sample lands, independent of the sources' blocks.
//
// A tone of amplitude A gives shifted sums of about 1.9·A, so a lone tone's entry
// is about 1.2 times entry 7 and each tone of an equal pair about 0.6 times.
//
// Above 16 kHz a block of 256 samples lasts under 16 ms and the correlators'
// passbands overlap, so the detector never runs faster than that: setRate fixes
// a factor D = ceil(rate / 16000) and feed averages each group of D samples
// (rounded towards minus infinity) into one. D is 1 up to 16 kHz, where every
// sample goes straight in.
//
// Per sample: one 16-bit multiply, fourteen table-driven multiply-adds, a square,
// no floating point, no allocation (one 16-byte ToneEnergies per block) and no
// division (one per D samples when D > 1).
//
// feedBuffer gives the same blocks, bit for bit, for a whole buffer at once and
// hands them to the caller instead of posting them. Where the detector stands at
// a block's start with every phase's lower byte 0 (always so when it started with
// phases 0, see tone_rows.h) each whole block is fourteen dot products against
// shared ToneRows, vectorised; elsewhere it goes sample by sample through feed's
// own arithmetic. Without rows (short inputs, whose rows would cost more than
// they save) each block's rows are made from SineTable as it comes. Buffers of
// whole blocks (256·D samples) from a block's start therefore go fastest.
#include <cstddef>
#include <cstdint>

#include "analysis/messages.h"
#include "analysis/tone_tables.h"

class ToneRows;

class ToneDetector {
public:
    enum { BLOCK_LENGTH = 256, MAX_DETECTOR_RATE = 16000 };

    void feed(int8_t x);
    // As count calls of feed, but each completed block is written to out, in
    // order, instead of being posted; returns how many were written. out must
    // hold blocksIn(count) entries. rows may be null; rows that do not fit the
    // increments are not used.
    size_t feedBuffer(const int8_t* samples, size_t count, const ToneRows* rows, ToneEnergies* out);
    // The most blocks that count more samples can complete.
    size_t blocksIn(size_t count) const { return (count + group.fill) / (size_t(BLOCK_LENGTH) * group.size) + 1; }
    // The state of a detector that started with phases 0 and this rate when block
    // `block` begins: each phase is block·256·increment mod 65536, the block state
    // and the averaging group are empty. A file can so be cut at any block.
    void startAtBlock(uint64_t block);
    // Clears the block state and the averaging group; phases and increments stay.
    void reset();
    // Increments for sample rate r: (KeypadFrequencies[i]·65536·D)/r, truncated,
    // low 16 bits. A rate of 0 leaves every increment 0.
    void setRate(uint32_t r);

    uint16_t increment(int tone) const { return increments[tone]; }
    const uint16_t* allIncrements() const { return increments; }
    uint32_t groupSize() const { return group.size; }

private:
    // One input sample; true when it completed a block, whose entries are then in out.
    bool step(int8_t x, ToneEnergies& out);
    bool stepDetectorSample(int8_t x, ToneEnergies& out);
    // The block state's entries, then reset().
    void completeBlock(ToneEnergies& out);
    // One whole block of 256·D input samples through rows, or without them through
    // rows made from the tones' steps; the state must stand at a block's start.
    void wholeBlock(const int8_t* samples, const ToneRows* rows, const uint8_t steps[TONE_COUNT][BLOCK_LENGTH],
                    ToneEnergies& out);
    bool atRowStart() const;

    uint8_t count = 0;  // position in the block; wraps to 0 after 255
    int32_t sumSin[TONE_COUNT] = {};
    int32_t sumCos[TONE_COUNT] = {};
    uint32_t power = 0;  // at most 256·128²
    uint16_t phase[TONE_COUNT] = {};
    uint16_t increments[TONE_COUNT] = {};

    // The group of D input samples that becomes one detector sample (D = 1 up to 16 kHz).
    struct Group {
        uint32_t size = 1;  // D
        uint32_t fill = 0;  // samples in the running group, 0 to D-1
        int32_t sum = 0;
        // floor(n / D) = (n·reciprocal) >> 32 for 0 <= n <= 255·D, exact while D < 4104
        // (see setRate); 0 where it is not, and the group is divided.
        uint64_t reciprocal = 0;
    } group;
};

extern ToneDetector toneDetector;
