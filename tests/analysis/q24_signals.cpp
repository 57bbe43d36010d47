/*
 * Makes test signals and runs the detector over them. keySignal renders a key sequence, as16Bit
 * quantises it to floats of 16-bit resolution, detectPresses feeds these piece by piece, and
 * keysOf reduces the presses to a string to compare with the keys sent.
 */
#include "tests/analysis/q24_signals.h"

#include <algorithm>
#include <cmath>

Signal keySignal(uint32_t rate, const KeySequence& sequence) {
    Signal signal(rate);
    // Rounded to whole samples: 60 ms at 8000 Hz is 480.
    size_t tone = size_t(std::lround(sequence.toneMs * rate / 1000));
    size_t pause = size_t(std::lround(sequence.pauseMs * rate / 1000));
    for (char key : sequence.keys) {
        signal.appendSilence(pause);
        signal.appendKey(key, tone, sequence.shape);
    }
    signal.appendSilence(pause);
    return signal;
}

KeyShape shapeAt(double lowDbfs, double highDbfs, double lowOffset, double highOffset) {
    KeyShape shape;
    shape.lowAmplitude = amplitudeOfDbfs(lowDbfs);
    shape.highAmplitude = amplitudeOfDbfs(highDbfs);
    shape.lowOffset = lowOffset;
    shape.highOffset = highOffset;
    return shape;
}

std::vector<float> as16Bit(const Signal& signal) {
    std::vector<float> out;
    out.reserve(signal.length());
    for (double v : signal.samples()) {
        // Signal values are in 8-bit steps, so 1.0 becomes code 256 and then 1 / 128. A value of
        // 128 would be code 32768 and is clamped to 32767.
        double code = std::min(32767.0, std::max(-32768.0, std::floor(v * 256 + 0.5)));
        out.push_back(float(code / 32768));
    }
    return out;
}

// feedLength must not be 0, or the loop would not advance. The last feed is cut to what remains:
// 1000 samples go in as 400, 400 and 200.
std::vector<Q24Press> detectPresses(uint32_t rate, const std::vector<float>& samples, size_t feedLength) {
    Q24Detector detector;
    detector.setRate(rate);
    std::vector<Q24Press> presses;
    for (size_t n = 0; n < samples.size(); n += feedLength) {
        detector.feed(samples.data() + n, std::min(feedLength, samples.size() - n));
        presses.insert(presses.end(), detector.presses().begin(), detector.presses().end());
        // Cleared after each copy, or the next round would collect the same presses again.
        detector.clearPresses();
    }
    // Finishing can add presses that no feed reported, so they are collected once more.
    detector.finish();
    presses.insert(presses.end(), detector.presses().begin(), detector.presses().end());
    return presses;
}

std::string keysOf(const std::vector<Q24Press>& presses) {
    std::string keys;
    for (const Q24Press& p : presses) keys += p.key;
    return keys;
}
