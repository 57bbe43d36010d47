#include "library/q24_decoder.h"

#include "analysis/q24_press_tracker.h"
#include "audio/sample_conversion.h"

namespace {

// Frames without a key after which no run is open: a press ends after
// MAX_DROPOUT + 1 of them, and the run that may follow it within as many again.
// A frame that gives its key to the steady press alone is not one of them.
const uint32_t QUIET_FRAMES = 2 * (Q24PressTracker::MAX_DROPOUT + 1);
// How far the frames judged must reach past a sample before a press that starts
// before it has certainly begun (a press starts within its first frame, 20 ms).
const double FRAME_REACH_SECONDS = 0.1;

}  // namespace

bool Q24Decoder::begin(uint32_t rate, uint64_t firstSample) {
    floatCount = 0;
    pressesTaken = 0;
    offset = firstSample;
    watching = false;
    detector.logTo(nullptr, nullptr);
    frames.clear();
    quietFrames = 0;
    quietReached = false;
    return detector.setRate(rate);  // resets, at any rate
}

void Q24Decoder::watchQuiet(uint64_t before) {
    watching = true;
    quietAfter = before + uint64_t(FRAME_REACH_SECONDS * detector.rate());
    detector.logTo(&frames, nullptr);
}

// The first frame far enough past `before` that ends a long enough run without a key.
void Q24Decoder::countQuiet() {
    for (const Q24FrameVerdict& frame : frames) {
        quietFrames = frame.check == Q24_PASSED || frame.held ? 0 : quietFrames + 1;
        if (quietFrames >= QUIET_FRAMES && offset + frame.endSample >= quietAfter) quietReached = true;
    }
    frames.clear();
}

void Q24Decoder::feed(const SampleLayout& layout, const uint8_t* bytes, uint32_t length) {
    uint32_t frames = length / layout.frameSize;
    if (floats.size() < frames) floats.resize(frames);
    floatCount = convertFramesToFloat(layout, bytes, length, floats.data());
    if (pressesTaken == detector.presses().size()) {
        detector.clearPresses();
        pressesTaken = 0;
    }
    detector.feed(floats.data(), floatCount);
    if (watching) countQuiet();
}

void Q24Decoder::finish() {
    floatCount = 0;
    detector.finish();
}

bool Q24Decoder::takePress(Q24Press& press) {
    if (pressesTaken >= detector.presses().size()) return false;
    press = detector.presses()[pressesTaken++];
    press.startSample += offset;
    press.endSample += offset;
    return true;
}
