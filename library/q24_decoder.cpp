/*
 * Passes converted samples to the detector and hands out its presses one by one, renumbered to
 * count from the longer input's start. begin must come before feed.
 */
#include "library/q24_decoder.h"

#include "audio/sample_conversion.h"

bool Q24Decoder::begin(uint32_t rate, uint64_t firstSample) {
    floatCount = 0;
    pressesTaken = 0;
    offset = firstSample;
    settleAt = 0;
    return detector.setRate(rate);  // resets, at any rate
}

void Q24Decoder::feed(const SampleLayout& layout, const uint8_t* bytes, uint32_t length) {
    uint32_t frames = length / layout.frameSize;
    if (floats.size() < frames) floats.resize(frames);
    floatCount = convertFramesToFloat(layout, bytes, length, floats.data());
    // Cleared only once all were taken, so untaken presses survive further feeds.
    if (pressesTaken == detector.presses().size()) {
        detector.clearPresses();
        pressesTaken = 0;
    }
    detector.feed(floats.data(), floatCount);
}

void Q24Decoder::finish() {
    // Stops a caller from reading the last feed's samples twice.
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
