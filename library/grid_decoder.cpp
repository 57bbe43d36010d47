/*
 * Turns sample bytes into classified blocks through a queue of tone energies. feed appends an
 * entry for each completed block, and takeBlock removes, numbers and classifies one at a time.
 * begin must come first, since it drops the shared rows and any starting block set earlier.
 */
#include "library/grid_decoder.h"

#include "analysis/key_classifier.h"
#include "audio/sample_conversion.h"
#include "library/shared_rows.h"

void GridDecoder::begin(uint32_t rate) {
    buildToneTablesOnce();
    detector = ToneDetector();  // phases 0, as at program start
    detector.setRate(rate);
    detector.reset();
    blockTiming.sampleRate = rate;
    blockTiming.groupSize = detector.groupSize();
    rows.reset();
    energyCount = energyNext = 0;
    taken = 0;
}

void GridDecoder::shareRows() { rows = sharedRows(detector.allIncrements()); }

// The queue is emptied too, or blocks still waiting would be numbered from the new index.
void GridDecoder::startAtBlock(uint64_t first) {
    detector.startAtBlock(first);
    taken = first;
    energyCount = energyNext = 0;
}

void GridDecoder::feed(const SampleLayout& layout, const uint8_t* bytes, uint32_t length) {
    uint32_t frames = length / layout.frameSize;
    if (samples.size() < frames) samples.resize(frames);
    uint32_t count = convertFrames(layout, bytes, length, samples.data());
    // What was taken makes room; what was not waits before the new blocks.
    if (energyNext == energyCount) energyCount = energyNext = 0;
    // feedBuffer writes directly behind the waiting entries: with 2 waiting and 3 completing, 5
    // places are needed.
    size_t room = energyCount + detector.blocksIn(count);
    if (energies.size() < room) energies.resize(room);
    energyCount += detector.feedBuffer(samples.data(), count, rows.get(), energies.data() + energyCount);
}

bool GridDecoder::takeBlock(BlockResult& block) {
    if (energyNext == energyCount) return false;
    const ToneEnergies& e = energies[energyNext++];
    block.index = taken++;
    block.energies = e;
    block.key = classifyKey(e);
    return true;
}
