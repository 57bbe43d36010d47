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
#include <cstdint>

#include "analysis/messages.h"
#include "analysis/tone_detector.h"
#include "audio/path.h"
#include "audio/wav_reader.h"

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
    int open(const PathChar* path);
    // Reads, converts and feeds the next buffer. False when this buffer ended the
    // stream (its blocks can still be taken) or the stream had ended already.
    bool decodeBuffer();
    // The next block completed so far, classified; false when none is waiting.
    bool takeBlock(BlockResult& block);
    // Decodes the rest of the stream, handing every block to onBlock in order.
    template <typename OnBlock>
    void decodeRest(OnBlock onBlock) {
        BlockResult block;
        bool more;
        do {
            more = decodeBuffer();
            while (takeBlock(block)) onBlock(block);
        } while (more);
    }
    void close();

    uint32_t sampleRate() const { return wav.layout.sampleRate; }
    uint64_t blocksTaken() const { return taken; }
    // Block k starts at input sample k·256·D (D: the detector's group size).
    double blockStart(uint64_t index) const;

private:
    WavFile wav;
    bool isOpen = false;
    bool ended = false;
    uint32_t remaining = 0;  // data bytes not yet read; data sizes are 32-bit in RIFF
    uint8_t* bytes = nullptr;
    int8_t* samples = nullptr;
    ToneDetector detector;
    uint64_t taken = 0;
};
