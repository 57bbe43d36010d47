#pragma once
// GridDecoder: samples of any layout through the window's block detector, as the
// file player converts and the program detects them.
//
// The bytes are converted to signed 8 bits (convertFrames) and fed to a detector
// that starts as the program's does (phases 0, then setRate and reset), whole
// buffers at once through the rows shared by every decoder at that rate; each
// completed block is classified. Block boundaries fall every 256·D samples from
// the start, whatever lengths the bytes come in; a last partial block makes no
// block. A stream can also be decoded from any block on (startAtBlock): a block's
// phases follow from its index, so runs of blocks decode on their own and join.
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/messages.h"
#include "analysis/tone_detector.h"
#include "analysis/tone_rows.h"
#include "audio/sample_layout.h"

struct BlockResult {
    uint64_t index = 0;  // from 0
    ToneEnergies energies = {};
    char key = 0;        // classifyKey's character, 0 for none
};

// When a block starts: block k at input sample k·256·D.
struct BlockTiming {
    uint32_t sampleRate = 0;
    uint32_t groupSize = 1;  // D
    double blockStart(uint64_t index) const {
        return double(index * ToneDetector::BLOCK_LENGTH * groupSize) / double(sampleRate);
    }
};

class GridDecoder {
public:
    // At the rate, phases 0, sample by sample.
    void begin(uint32_t rate);
    // Whole blocks through the rows shared at this rate from here on (building them
    // for a new rate takes about as long as 100 blocks sample by sample, so a short
    // input does without).
    void shareRows();
    // The samples from block `first` on (numbered as from the start).
    void startAtBlock(uint64_t first);
    // The next bytes, whole frames of the layout (a partial frame at the end is dropped).
    void feed(const SampleLayout& layout, const uint8_t* bytes, uint32_t length);
    // The end of the input: the partial block makes no block.
    void finish() {}
    // The next block completed so far, classified; false when none is waiting.
    bool takeBlock(BlockResult& block);

    const BlockTiming& timing() const { return blockTiming; }
    // Input samples per block: 256·D.
    uint32_t blockLength() const { return ToneDetector::BLOCK_LENGTH * blockTiming.groupSize; }
    uint64_t blocksTaken() const { return taken; }

private:
    ToneDetector detector;
    BlockTiming blockTiming;
    std::shared_ptr<const ToneRows> rows;
    std::vector<int8_t> samples;
    std::vector<ToneEnergies> energies;
    size_t energyCount = 0, energyNext = 0;
    uint64_t taken = 0;  // the index of the next block
};
