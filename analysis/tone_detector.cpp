#include "analysis/tone_detector.h"

#include "analysis/block_sums.h"
#include "analysis/messages.h"
#include "analysis/notify.h"
#include "analysis/tone_rows.h"

ToneDetector toneDetector;

namespace {

// Largest D for which the reciprocal is exact over the group sums 0 to 255·D:
// with m = floor(2^32 / D) + 1 the product n·m / 2^32 exceeds n / D by less than
// n / 2^32, which stays below the 1/D gap to the next integer while 255·D² < 2^32.
const uint32_t MAX_RECIPROCAL_GROUP = 4000;

static_assert(int(ToneRows::ROW_LENGTH) == int(ToneDetector::BLOCK_LENGTH), "a row is one block");

}  // namespace

void ToneDetector::setRate(uint32_t r) {
    group.size = r > MAX_DETECTOR_RATE ? (r + MAX_DETECTOR_RATE - 1) / MAX_DETECTOR_RATE : 1;
    for (int i = 0; i < TONE_COUNT; ++i) {
        // 64 bits: 1477·65536·D passes 32 bits once D reaches 45 (rates above 704 kHz).
        uint64_t quotient = r ? (uint64_t(KeypadFrequencies[i]) * 65536u * group.size) / r : 0;
        increments[i] = static_cast<uint16_t>(quotient);  // phase is modulo 65536
    }
    group.reciprocal = group.size <= MAX_RECIPROCAL_GROUP ? (uint64_t(1) << 32) / group.size + 1 : 0;
}

void ToneDetector::reset() {
    count = 0;
    for (int i = 0; i < TONE_COUNT; ++i) sumSin[i] = sumCos[i] = 0;
    power = 0;
    group.fill = 0;
    group.sum = 0;
}

void ToneDetector::startAtBlock(uint64_t block) {
    reset();
    // block·256·increment mod 65536 = (block·increment mod 256)·256.
    for (int i = 0; i < TONE_COUNT; ++i) phase[i] = static_cast<uint16_t>(uint8_t(block * increments[i]) << 8);
}

void ToneDetector::feed(int8_t x) {
    ToneEnergies block;
    if (!step(x, block)) return;
    ToneEnergies* energies = newToneEnergies();
    if (!energies) return;
    *energies = block;
    if (!postNotification(WM_TONEENERGIES, 0, reinterpret_cast<intptr_t>(energies))) releaseToneEnergies(energies);
}

bool ToneDetector::step(int8_t x, ToneEnergies& out) {
    if (group.size == 1) return stepDetectorSample(x, out);
    group.sum += x;
    if (++group.fill < group.size) return false;
    // Floor division: C++ truncates towards zero, so step down for a negative remainder.
    int32_t d = static_cast<int32_t>(group.size);
    int32_t mean = group.sum / d;
    if (group.sum % d < 0) --mean;
    group.fill = 0;
    group.sum = 0;
    return stepDetectorSample(static_cast<int8_t>(mean), out);
}

bool ToneDetector::stepDetectorSample(int8_t x, ToneEnergies& out) {
    // Weight 0..256 times -128..127 always fits the 16-bit product.
    uint16_t p = static_cast<uint16_t>(static_cast<int16_t>(windowTable.weights()[count] * x));
    // w = floor(p/256 + 1/2): the upper byte, plus one when the lower byte is 0x80 or more.
    int8_t w = static_cast<int8_t>((p >> 8) + ((p & 0xFF) >= 0x80 ? 1 : 0));

    for (int i = 0; i < TONE_COUNT; ++i) {
        uint8_t k = static_cast<uint8_t>(phase[i] >> 8);  // 256 table steps per circle
        sumSin[i] += SineTable[k] * w;
        sumCos[i] += SineTable[static_cast<uint8_t>(k + 64)] * w;  // a quarter circle on
        phase[i] = static_cast<uint16_t>(phase[i] + increments[i]);
    }
    power += static_cast<uint32_t>(w * w);

    if (++count != 0) return false;
    completeBlock(out);
    return true;
}

void ToneDetector::completeBlock(ToneEnergies& out) {
    for (int i = 0; i < TONE_COUNT; ++i) {
        // >> 12 scales a full-block sum (at most 256·122·128) down to about
        // 1.9 per unit of tone amplitude; the cast to int8_t keeps the low
        // eight bits, so a louder tone wraps instead of clipping.
        int a = static_cast<int8_t>(sumSin[i] >> 12);
        int b = static_cast<int8_t>(sumCos[i] >> 12);
        out.entries[i] = static_cast<uint16_t>(a * a + b * b);
    }
    out.entries[POWER_ENTRY] = static_cast<uint16_t>(power >> 4);
    reset();
}

bool ToneDetector::atRowStart() const {
    if (count != 0 || group.fill != 0) return false;
    for (int i = 0; i < TONE_COUNT; ++i)
        if (phase[i] & 0xFF) return false;
    return true;
}

size_t ToneDetector::feedBuffer(const int8_t* samples, size_t n, const ToneRows* rows, ToneEnergies* out) {
    size_t written = 0;
    size_t k = 0;
    const size_t blockSamples = size_t(BLOCK_LENGTH) * group.size;
    if (rows && !rows->fits(increments)) rows = nullptr;
    bool fast = group.size == 1 || group.reciprocal != 0;
    // Sample by sample up to the next block start (or through everything when no block can be summed whole).
    while (k < n && !(fast && atRowStart())) {
        if (step(samples[k++], out[written])) ++written;
        if (fast && count == 0 && group.fill == 0 && !atRowStart()) fast = false;  // phases that rows do not cover
    }
    if (fast && n - k >= blockSamples) {
        // Without shared rows each block's fourteen are made from the tones' steps:
        // 3,584 table values a block, about a third of feed's work on the block with
        // AVX2 and three quarters without (instructions counted under callgrind).
        uint8_t steps[TONE_COUNT][BLOCK_LENGTH];
        if (!rows)
            for (int i = 0; i < TONE_COUNT; ++i) rowSteps(increments[i], steps[i]);
        for (; n - k >= blockSamples; k += blockSamples) wholeBlock(samples + k, rows, steps, out[written++]);
    }
    for (; k < n; ++k)
        if (step(samples[k], out[written])) ++written;
    return written;
}

void ToneDetector::wholeBlock(const int8_t* samples, const ToneRows* rows,
                              const uint8_t steps[TONE_COUNT][BLOCK_LENGTH], ToneEnergies& out) {
    const int16_t* weights = windowTable.weights();
    alignas(32) int16_t w[BLOCK_LENGTH];
    // The windowed sample of feed, floor(weight·x/256 + 1/2), as one signed expression:
    // the product lies in -32768..32512, so the sum with 128 shifted down by 8 is -128..127.
    if (group.size == 1) {
        for (int j = 0; j < BLOCK_LENGTH; ++j) w[j] = int16_t((weights[j] * samples[j] + 128) >> 8);
    } else {
        const uint32_t d = group.size;
        const int32_t bias = 128 * int32_t(d);  // makes the group sum 0..255·D, so the division floors
        for (int j = 0; j < BLOCK_LENGTH; ++j) {
            const int8_t* members = samples + size_t(j) * d;
            int32_t sum = bias;
            for (uint32_t s = 0; s < d; ++s) sum += members[s];
            int32_t mean = int32_t((uint64_t(uint32_t(sum)) * group.reciprocal) >> 32) - 128;
            w[j] = int16_t((weights[j] * mean + 128) >> 8);
        }
    }
    const int8_t* blockRows[BLOCK_ROWS];
    alignas(32) int8_t made[BLOCK_ROWS][BLOCK_LENGTH];
    for (int i = 0; i < TONE_COUNT; ++i) {
        uint8_t start = uint8_t(phase[i] >> 8);
        uint8_t cosineStart = uint8_t(start + 64);  // the cosine: a quarter circle on
        if (rows) {
            blockRows[2 * i] = rows->row(i, start);
            blockRows[2 * i + 1] = rows->row(i, cosineStart);
        } else {
            makeRow(steps[i], start, made[2 * i]);
            makeRow(steps[i], cosineStart, made[2 * i + 1]);
            blockRows[2 * i] = made[2 * i];
            blockRows[2 * i + 1] = made[2 * i + 1];
        }
        phase[i] = static_cast<uint16_t>(phase[i] + (increments[i] << 8));  // 256 steps, modulo 65536
    }
    int32_t sums[BLOCK_ROWS];
    sumBlock(w, blockRows, sums, power);
    for (int i = 0; i < TONE_COUNT; ++i) {
        sumSin[i] = sums[2 * i];
        sumCos[i] = sums[2 * i + 1];
    }
    completeBlock(out);
}
