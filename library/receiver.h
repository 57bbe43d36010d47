#pragma once
// Receiver: one stream of samples through one of the command line's detectors,
// its records into a RecordSink as they end.
//
//   grid  the samples converted to 8 bits as the WAV reader converts a 16-bit or
//         float file (s16le, f32le), whole blocks through ToneDetector::feedBuffer
//         and the rows shared at that rate, each block classified and grouped
//         into presses as zerbafon-decode groups them;
//   q24   converted to floats as the reader converts those files, into a
//         Q24Detector, whose presses are taken as they complete;
//   clip  the same floats and presses through the ClipDecoder, messages only.
// Samples are converted in pieces of PIECE, so a feed of any length needs no
// more memory than one of PIECE samples, and the results do not depend on how
// the stream is cut into feeds.
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/q24_detector.h"
#include "analysis/tone_detector.h"
#include "analysis/tone_rows.h"
#include "audio/sample_layout.h"
#include "decode/clip_decoder.h"
#include "decode/file_decoder.h"
#include "decode/press_grouper.h"
#include "library/records.h"

class Receiver {
public:
    enum { PIECE = 4096 };

    explicit Receiver(const zerbafon_callbacks* callbacks) : sink(callbacks) {}
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // ZERBAFON_OK, or ZERBAFON_ERROR_RATE for a rate the detector cannot run at.
    int open(LibraryDetector kind, uint32_t rate);
    // Little-endian 16-bit or 32-bit float samples (the host's own order here).
    int feedInt16(const int16_t* samples, size_t count) { return feed(int16Layout, samples, count); }
    int feedFloat(const float* samples, size_t count) { return feed(floatLayout, samples, count); }
    void finish();
    RecordSink& records() { return sink; }

private:
    int feed(const SampleLayout& layout, const void* samples, size_t count);
    void feedPiece(const SampleLayout& layout, const uint8_t* bytes, uint32_t count);
    void grid(const int8_t* samples, uint32_t count);
    void takePresses();
    void takeMessages();
    void gridPress(const Press& press);

    RecordSink sink;
    LibraryDetector kind = LIBRARY_GRID;
    uint32_t rate = 0;
    bool finished = false;
    SampleLayout int16Layout, floatLayout;

    ToneDetector detector;
    std::shared_ptr<const ToneRows> rows;
    PressGrouper grouper;
    std::vector<int8_t> bytes8;
    std::vector<ToneEnergies> energies;

    Q24Detector q24;
    ClipDecoder clip;
    std::vector<float> floats;
};
