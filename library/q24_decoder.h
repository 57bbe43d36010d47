#pragma once
// Q24Decoder: samples of any layout through the telephone-grade detector.
//
// The bytes are converted at the input's own resolution (convertFramesToFloat),
// every whole frame of them, and fed to a Q24Detector; its presses are taken as
// they complete, and the end of the input closes the press still open. The
// floats of the last feed stay readable for the caller-ID decoder.
#include <cstdint>
#include <vector>

#include "analysis/q24_detector.h"
#include "audio/sample_layout.h"

class Q24Decoder {
public:
    // False for a rate too low for the high group: the detector then stays idle (no
    // presses). Samples are numbered from firstSample: a run of a longer input.
    bool begin(uint32_t rate, uint64_t firstSample = 0);
    // The next bytes, whole frames of the layout (a partial frame at the end is dropped).
    void feed(const SampleLayout& layout, const uint8_t* bytes, uint32_t length);
    void finish();
    // The next press completed so far; false when none is waiting.
    bool takePress(Q24Press& press);

    // The last feed's samples as floats in [-1, 1), sampleCount() of them, valid until the next feed.
    const float* samples() const { return floats.data(); }
    uint32_t sampleCount() const { return floatCount; }
    uint32_t rate() const { return detector.rate(); }
    uint32_t frameStep() const { return detector.frameStep(); }

    // settled() is true once every press that starts before sample `before` has
    // been taken: the detector holds none found but not given, and no run under
    // way that could become one (Q24Detector::undecidedFrom).
    void settleBefore(uint64_t before) { settleAt = before; }
    bool settled() const { return pressesTaken == detector.presses().size() && undecidedFrom() >= settleAt; }
    // No press still to be taken can start before this sample.
    uint64_t undecidedFrom() const { return offset + detector.undecidedFrom(); }

private:
    Q24Detector detector;
    uint64_t offset = 0;
    std::vector<float> floats;
    uint32_t floatCount = 0;
    size_t pressesTaken = 0;  // of detector.presses()
    uint64_t settleAt = 0;
};
