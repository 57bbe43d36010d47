#include "decode/file_decoder.h"

#include <cstring>

#include "analysis/key_classifier.h"
#include "audio/sample_conversion.h"
#include "decode/shared_rows.h"
#include "decode/standard_input.h"

namespace {

const uint32_t PIECE_BYTES = 64 * 1024;
// Above this a block is not held whole (only rates with frames of megabytes get there).
const uint32_t LARGEST_BLOCK_BYTES = 4u << 20;
const uint32_t ROWS_WORTH_BLOCKS = 128;

}  // namespace

int FileDecoder::open(const PathChar* path, const InputKind& kind, DetectorKind detectorKind) {
    close();
    this->kind = detectorKind;
    buildToneTablesOnce();
    const PathChar* file = isStandardInput(path) ? nullptr : path;
    int result = kind.live ? input.openLive(kind.device, kind.rate)
                 : kind.raw ? input.openRaw(file, kind.encoding.c_str(), kind.rate, kind.channels)
                 : file   ? input.openAnyFile(file, detectorKind == DETECTOR_Q24)
                          : input.openWavStream();
    if (result == WAV_OK && !input.selectChannel(kind.channel)) result = INPUT_OTHER_FORMAT_FAILED;
    if (result != WAV_OK) return result;
    const SampleLayout& layout = input.layout();
    detector = ToneDetector();  // phases 0, as at program start
    detector.setRate(layout.sampleRate);
    detector.reset();
    timing.sampleRate = layout.sampleRate;
    timing.groupSize = detector.groupSize();

    uint64_t block = uint64_t(ToneDetector::BLOCK_LENGTH) * timing.groupSize * layout.frameSize;
    blockBytes = block <= LARGEST_BLOCK_BYTES ? uint32_t(block) : 0;
    // The grid detector takes whole blocks only (the frames after the last make no
    // cell); the q24 detector takes every whole frame.
    unit = blockBytes && detectorKind == DETECTOR_GRID ? blockBytes : layout.frameSize;
    uint32_t piece = unit >= PIECE_BYTES ? unit : PIECE_BYTES / unit * unit;
    bytes.resize(piece);
    samples.resize(piece / layout.frameSize);
    energies.resize(detector.blocksIn(samples.size()));
    if (detectorKind == DETECTOR_Q24) {
        fullSamples.resize(piece / layout.frameSize);
        // A rate too low for the high group leaves the q24 detector idle: no presses.
        q24.setRate(layout.sampleRate);
        pressesTaken = 0;
    }
    // Building rows for a new rate takes about as long as 100 blocks sample by
    // sample: a short input does without them.
    if (detectorKind == DETECTOR_GRID && input.remaining() >= uint64_t(ROWS_WORTH_BLOCKS) * blockBytes)
        rows = sharedRows(detector.allIncrements());
    totalBlocks = blockBytes && input.remaining() != TO_THE_END ? input.remaining() / blockBytes : 0;
    ended = false;
    return WAV_OK;
}

bool FileDecoder::restrict(uint64_t first, uint64_t count) {
    if (!knowsLength() || first > totalBlocks || count > totalBlocks - first) return false;
    if (!input.restrict(first * blockBytes, count * blockBytes)) return false;
    detector.startAtBlock(first);
    taken = first;
    held = 0;
    return true;
}

bool FileDecoder::decodeBuffer() {
    if (ended) return false;
    int32_t got = input.read(bytes.data() + held, uint32_t(bytes.size()) - held);
    fullCount = 0;
    if (got <= 0) {
        // Fewer than a unit's bytes are left: no whole block (or frame), so nothing to feed.
        ended = true;
        if (kind == DETECTOR_Q24) q24.finish();
        return false;
    }
    held += uint32_t(got);
    uint32_t usable = held / unit * unit;
    if (usable == 0) return true;
    if (kind == DETECTOR_Q24) {
        feedQ24(usable);
    } else {
        uint32_t count = convertFrames(input.layout(), bytes.data(), usable, samples.data());
        energyCount = detector.feedBuffer(samples.data(), count, rows.get(), energies.data());
        energyNext = 0;
    }
    held -= usable;
    std::memmove(bytes.data(), bytes.data() + usable, held);
    return true;
}

void FileDecoder::feedQ24(uint32_t usable) {
    fullCount = convertFramesToFloat(input.layout(), bytes.data(), usable, fullSamples.data());
    if (pressesTaken == q24.presses().size()) {
        q24.clearPresses();
        pressesTaken = 0;
    }
    q24.feed(fullSamples.data(), fullCount);
}

bool FileDecoder::takePress(Q24Press& press) {
    if (pressesTaken >= q24.presses().size()) return false;
    press = q24.presses()[pressesTaken++];
    return true;
}

bool FileDecoder::takeBlock(BlockResult& block) {
    if (energyNext == energyCount) return false;
    const ToneEnergies& e = energies[energyNext++];
    block.index = taken++;
    block.energies = e;
    block.key = classifyKey(e);
    return true;
}

void FileDecoder::close() {
    input.close();
    ended = true;
    held = 0;
    energyCount = energyNext = 0;
    taken = 0;
    totalBlocks = 0;
    rows.reset();
    fullCount = 0;
    pressesTaken = 0;
    if (kind == DETECTOR_Q24) q24.reset();
}
