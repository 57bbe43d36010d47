#pragma once
// FileDecoder: one WAV file through the window's pipeline, on the command line.
//
// The file is streamed as the player streams it: min(remaining, bufferSize) bytes
// at a time, each buffer converted on its own from its first byte, and a short
// read ends the stream after its whole frames. The samples go to a detector
// that starts as the program's does (phases 0, then setRate and reset), so the
// blocks are the cells the grid shows for the first file played after start-up.
// Its blocks arrive through the in-process notification queue; take them after
// every buffer, which keeps memory flat however long the file is.
//
// Opened for the q24 detector instead, the same buffers are converted at the
// file's own resolution (convertFramesToFloat) and fed to a Q24Detector; there
// are no blocks then, only presses, taken the same way, and the stream's end
// closes the press still open.
#include <cstdint>

#include "analysis/messages.h"
#include "analysis/q24_detector.h"
#include "analysis/tone_detector.h"
#include "audio/path.h"
#include "audio/wav_reader.h"
#include "decode/options.h"

struct BlockResult {
    uint64_t index = 0;  // from 0
    ToneEnergies energies = {};
    char key = 0;        // classifyKey's character, 0 for none
};

class FileDecoder {
public:
    FileDecoder() = default;
    FileDecoder(const FileDecoder&) = delete;
    FileDecoder& operator=(const FileDecoder&) = delete;
    ~FileDecoder() { close(); }

    // WAV_OK, or the reader's negative WavResult with nothing left open.
    int open(const PathChar* path, DetectorKind kind = DETECTOR_GRID);
    // Reads, converts and feeds the next buffer. False when this buffer ended the
    // stream (its blocks can still be taken) or the stream had ended already.
    bool decodeBuffer();
    // The next block completed so far, classified; false when none is waiting.
    bool takeBlock(BlockResult& block);
    // Decodes the rest of the stream, handing every block to onBlock in order.
    template <typename OnBlock>
    void decodeRest(OnBlock onBlock) {
        decodeRestWith<BlockResult>(&FileDecoder::takeBlock, onBlock);
    }
    // With the q24 detector: the next press completed so far; false when none is waiting.
    bool takePress(Q24Press& press);
    // Decodes the rest of the stream, handing every press to onPress in order.
    template <typename OnPress>
    void decodeRestPresses(OnPress onPress) {
        decodeRestWith<Q24Press>(&FileDecoder::takePress, onPress);
    }
    void close();

    // With the q24 detector: the last buffer's samples as floats in [-1, 1),
    // floatCount() of them, valid until the next decodeBuffer.
    const float* floatSamples() const { return fullSamples; }
    uint32_t floatCount() const { return fullCount; }
    uint32_t sampleRate() const { return wav.layout.sampleRate; }
    uint64_t blocksTaken() const { return taken; }
    // Block k starts at input sample k·256·D (D: the detector's group size).
    double blockStart(uint64_t index) const;

private:
    template <typename Item, typename OnItem>
    void decodeRestWith(bool (FileDecoder::*take)(Item&), OnItem onItem) {
        Item item;
        bool more;
        do {
            more = decodeBuffer();
            while ((this->*take)(item)) onItem(item);
        } while (more);
    }

    WavFile wav;
    bool isOpen = false;
    bool ended = false;
    uint32_t remaining = 0;  // data bytes not yet read; data sizes are 32-bit in RIFF
    uint8_t* bytes = nullptr;
    int8_t* samples = nullptr;
    DetectorKind kind = DETECTOR_GRID;
    float* fullSamples = nullptr;  // for the q24 detector
    uint32_t fullCount = 0;
    size_t pressesTaken = 0;       // of q24.presses()
    ToneDetector detector;
    Q24Detector q24;
    uint64_t taken = 0;
};
