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

    // From here on the decoder watches for quiet: settled() is then true once every
    // press that starts before sample `before` has been taken or refused (frames
    // judged past it hold no run that could still grow into one).
    void watchQuiet(uint64_t before);
    bool settled() const { return quietReached; }

private:
    void countQuiet();

    Q24Detector detector;
    uint64_t offset = 0;
    std::vector<float> floats;
    uint32_t floatCount = 0;
    size_t pressesTaken = 0;  // of detector.presses()
    bool watching = false;
    std::vector<Q24FrameVerdict> frames;  // judged since the last feed, while watching
    uint64_t quietAfter = 0;              // `before`, and how far past it the frames must reach
    uint32_t quietFrames = 0;             // the latest run of frames without a key
    bool quietReached = false;
};
