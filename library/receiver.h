#pragma once
// Receiver: one stream of samples through the stream decoder zerbafon-decode uses
// for the detector, its records into a RecordSink as they end.
//
//   grid  GridDecoder (samples converted to 8 bits as the WAV reader converts a
//         16-bit or float file, s16le or f32le), each block's key grouped into
//         presses as zerbafon-decode groups them;
//   q24   Q24Decoder (floats as the reader converts those files), its presses;
//   clip  ClipDecoder over the same floats, messages only.
// Only that decoder is made, at open. Samples are fed in pieces of PIECE, so a
// feed of any length needs no more memory than one of PIECE samples, and the
// results do not depend on how the stream is cut into feeds.
#include <cstdint>
#include <memory>

#include "audio/sample_layout.h"
#include "library/clip_decoder.h"
#include "library/detector_kind.h"
#include "library/grid_decoder.h"
#include "library/press_grouper.h"
#include "library/q24_decoder.h"
#include "library/records.h"

class Receiver {
public:
    enum { PIECE = 4096 };

    explicit Receiver(const zerbafon_callbacks* callbacks) : sink(callbacks) {}
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // ZERBAFON_OK, ZERBAFON_ERROR_RATE for a rate the detector cannot run at, or
    // ZERBAFON_ERROR_MEMORY. Once only.
    int open(DetectorKind kind, uint32_t rate);
    // Little-endian 16-bit or 32-bit float samples (the host's own order here).
    int feedInt16(const int16_t* samples, size_t count) { return feed(int16Layout, samples, count); }
    int feedFloat(const float* samples, size_t count) { return feed(floatLayout, samples, count); }
    void finish();
    RecordSink& records() { return sink; }

private:
    int feed(const SampleLayout& layout, const void* samples, size_t count);
    void takeResults();
    void gridPress(const Press& press);

    RecordSink sink;
    uint32_t rate = 0;
    bool finished = false;
    SampleLayout int16Layout, floatLayout;

    // The detector's decoder; the other two stay empty.
    std::unique_ptr<GridDecoder> grid;
    PressGrouper grouper;  // grid's blocks into presses
    std::unique_ptr<Q24Decoder> q24;
    std::unique_ptr<ClipDecoder> clip;
};
