#pragma once
// FileDecoder: one input through the window's pipeline, on the command line.
//
// The input (audio_input.h) gives the bytes the player would play: the data up
// to its declared size or the end of the file, of which the whole frames count.
// They are read in pieces of whole blocks (256·D frames, about 64 KiB at a time),
// converted as the player converts them, and fed to a detector that starts as
// the program's does (phases 0, then setRate and reset), whole blocks at once
// through the rows shared by every decoder at that rate. The blocks are thus the
// cells the grid shows for the first file played after start-up; the frames after
// the last whole block make no cell, and so are not fed at all.
//
// A stream is read as it comes: each piece holds what has arrived, and its whole
// blocks are decoded at once, so a live source's blocks come out as they end.
//
// A file can also be decoded from any block on (restrict): a block's phases follow
// from its index, so runs of blocks decode on their own and join in order.
// Memory: the pieces (about 64 KiB, at least one block) and the shared rows.
//
// Opened for the q24 detector instead, the same pieces are converted at the
// input's own resolution (convertFramesToFloat), every whole frame of them, and
// fed to a Q24Detector; there are no blocks then, only presses, taken the same
// way, and the input's end closes the press still open.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/messages.h"
#include "analysis/q24_detector.h"
#include "analysis/tone_detector.h"
#include "analysis/tone_rows.h"
#include "audio/audio_input.h"
#include "audio/path.h"
#include "decode/options.h"

// What is done after each piece when nothing is to be done.
struct NoPiece {
    void operator()(uint32_t) const {}
};

struct BlockResult {
    uint64_t index = 0;  // from 0
    ToneEnergies energies = {};
    char key = 0;        // classifyKey's character, 0 for none
};

// Where the samples come from: a WAV file, or "-" for standard input; headerless
// samples of the given layout when raw is set.
struct InputKind {
    bool raw = false;
    std::string encoding;   // describeRawSamples's names
    uint32_t rate = 0;
    uint32_t channels = 1;
    uint32_t channel = 0;   // the channel decoded, from 0
    bool live = false;      // the sound card: device (empty: the default input) at rate, 16-bit mono
    std::string device;
};

// When a block starts: block k at input sample k·256·D.
struct BlockTiming {
    uint32_t sampleRate = 0;
    uint32_t groupSize = 1;  // D
    double blockStart(uint64_t index) const {
        return double(index * ToneDetector::BLOCK_LENGTH * groupSize) / double(sampleRate);
    }
};

class FileDecoder {
public:
    FileDecoder() = default;
    FileDecoder(const FileDecoder&) = delete;
    FileDecoder& operator=(const FileDecoder&) = delete;
    ~FileDecoder() { close(); }

    // WAV_OK, or a negative SourceResult (or INPUT_OTHER_FORMAT_FAILED, with
    // failure() saying why) with nothing left open. A path of "-" is standard input;
    // a path that names no regular file (a FIFO, a device) is read as a stream, as
    // standard input is. A file that is not WAV is read through FFmpeg where the
    // build has it.
    int open(const PathChar* path, const InputKind& kind = InputKind(), DetectorKind detectorKind = DETECTOR_GRID);
    // The system's error number when the open or a read failed, 0 when none did;
    // kept after close until the next open. A read that fails ends the input.
    int systemError() const { return input.systemError(); }
    // After WAV_NO_RIFF: what the input is, when its first bytes say.
    FormatName foundFormat() const { return input.foundFormat(); }
    // Files: the number of whole blocks in the data, known before decoding.
    bool knowsLength() const { return input.canSeek() && blockBytes != 0 && unit == blockBytes; }
    uint64_t blockTotal() const { return totalBlocks; }
    // The input bytes of one block (256·D frames).
    uint64_t bytesPerBlock() const { return uint64_t(ToneDetector::BLOCK_LENGTH) * timing.groupSize * input.layout().frameSize; }
    // Files: decodes only blocks first to first + count - 1 (numbered as in the whole file).
    bool restrict(uint64_t first, uint64_t count);

    // Reads, converts and feeds the next piece. False when the input has ended or
    // its read failed (the blocks of this piece can still be taken).
    bool decodeBuffer();
    // The next block completed so far, classified; false when none is waiting.
    bool takeBlock(BlockResult& block);
    // Decodes the rest of the stream, handing every block to onBlock in order.
    template <typename OnBlock>
    void decodeRest(OnBlock onBlock) {
        decodeRestWith<BlockResult>(&FileDecoder::takeBlock, onBlock, NoPiece());
    }
    // With the q24 detector: the next press completed so far; false when none is waiting.
    bool takePress(Q24Press& press);
    // Decodes the rest of the stream, handing every press to onPress in order and
    // the number of frames of each piece, once its presses are out, to onPiece.
    template <typename OnPress, typename OnPiece = NoPiece>
    void decodeRestPresses(OnPress onPress, OnPiece onPiece = OnPiece()) {
        decodeRestWith<Q24Press>(&FileDecoder::takePress, onPress, onPiece);
    }
    void close();

    // With the q24 detector: the last piece's samples as floats in [-1, 1),
    // floatCount() of them, valid until the next decodeBuffer.
    const float* floatSamples() const { return fullSamples.data(); }
    uint32_t floatCount() const { return fullCount; }

    uint32_t sampleRate() const { return timing.sampleRate; }
    uint32_t frameSize() const { return input.layout().frameSize; }
    uint32_t channelCount() const { return input.channelCount(); }
    const BlockTiming& blockTiming() const { return timing; }
    bool isStream() const { return input.isStream(); }
    // Why the input did not open, or why its decoding stopped or skipped a damaged
    // part (FFmpeg's words); empty when nothing went wrong.
    const std::string& failure() const { return input.failure(); }
    uint64_t blocksTaken() const { return taken; }
    double blockStart(uint64_t index) const { return timing.blockStart(index); }

private:
    template <typename Item, typename OnItem, typename OnPiece>
    void decodeRestWith(bool (FileDecoder::*take)(Item&), OnItem onItem, OnPiece onPiece) {
        Item item;
        bool more;
        do {
            more = decodeBuffer();
            while ((this->*take)(item)) onItem(item);
            onPiece(fullCount);
        } while (more);
    }
    void feedQ24(uint32_t usable);

    AudioInput input;
    DetectorKind kind = DETECTOR_GRID;
    BlockTiming timing;
    bool ended = true;
    uint32_t blockBytes = 0;   // 256·D frames
    uint32_t unit = 0;         // what a piece is decoded in: blockBytes, or frames where blocks are too large
    std::vector<uint8_t> bytes;
    uint32_t held = 0;         // bytes in `bytes` not yet decoded (less than a unit)
    std::vector<int8_t> samples;
    std::vector<ToneEnergies> energies;
    size_t energyCount = 0, energyNext = 0;
    std::shared_ptr<const ToneRows> rows;
    uint64_t totalBlocks = 0;
    ToneDetector detector;
    uint64_t taken = 0;        // the index of the next block
    Q24Detector q24;
    std::vector<float> fullSamples;  // for the q24 detector
    uint32_t fullCount = 0;
    size_t pressesTaken = 0;         // of q24.presses()
};
