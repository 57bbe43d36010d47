#include "library/receiver.h"

#include "analysis/key_classifier.h"
#include "audio/sample_conversion.h"
#include "decode/shared_rows.h"

namespace {

// Caller ID is read from 6 kHz up, as --clip is: Bell 202's space tone (2200 Hz)
// and its filters need room below half the rate.
const uint32_t CLIP_MIN_RATE = 6000;

}  // namespace

int Receiver::open(LibraryDetector detectorKind, uint32_t sampleRate) {
    kind = detectorKind;
    rate = sampleRate;
    // The rates a file of either layout may have; the detectors' own floors on top.
    if (describeRawSamples("s16le", rate, 1, int16Layout) != 0 || describeRawSamples("f32le", rate, 1, floatLayout) != 0)
        return ZERBAFON_ERROR_RATE;
    if ((kind == LIBRARY_Q24 && rate < Q24Detector::MIN_RATE) || (kind == LIBRARY_CLIP && rate < CLIP_MIN_RATE))
        return ZERBAFON_ERROR_RATE;
    if (kind == LIBRARY_GRID) {
        buildToneTablesOnce();
        detector.setRate(rate);  // phases 0, as the command line's decoder starts
        detector.reset();
        rows = sharedRows(detector.allIncrements());
        bytes8.resize(PIECE);
        energies.resize(detector.blocksIn(PIECE));
    } else {
        if (!q24.setRate(rate)) return ZERBAFON_ERROR_RATE;
        if (kind == LIBRARY_CLIP) clip.begin(rate);
        floats.resize(PIECE);
    }
    return ZERBAFON_OK;
}

int Receiver::feed(const SampleLayout& layout, const void* samples, size_t count) {
    if (finished) return ZERBAFON_ERROR_FINISHED;
    const uint8_t* bytes = static_cast<const uint8_t*>(samples);
    while (count > 0) {
        uint32_t piece = count < PIECE ? uint32_t(count) : uint32_t(PIECE);
        feedPiece(layout, bytes, piece);
        bytes += size_t(piece) * layout.frameSize;
        count -= piece;
    }
    return ZERBAFON_OK;
}

void Receiver::feedPiece(const SampleLayout& layout, const uint8_t* bytes, uint32_t count) {
    uint32_t length = count * layout.frameSize;
    if (kind == LIBRARY_GRID) {
        grid(bytes8.data(), convertFrames(layout, bytes, length, bytes8.data()));
        return;
    }
    uint32_t converted = convertFramesToFloat(layout, bytes, length, floats.data());
    q24.feed(floats.data(), converted);
    if (kind == LIBRARY_CLIP) clip.feed(floats.data(), converted);
    takePresses();
    takeMessages();
}

void Receiver::grid(const int8_t* samples, uint32_t count) {
    size_t blocks = detector.feedBuffer(samples, count, rows.get(), energies.data());
    Press ended;
    for (size_t k = 0; k < blocks; ++k)
        if (grouper.add(classifyKey(energies[k]), ended)) gridPress(ended);
}

void Receiver::gridPress(const Press& press) {
    BlockTiming timing;
    timing.sampleRate = rate;
    timing.groupSize = detector.groupSize();
    sink.press(gridPressRecord(press, timing));
}

void Receiver::takePresses() {
    for (const Q24Press& press : q24.presses()) {
        if (kind == LIBRARY_CLIP) {
            clip.press(press);
            continue;
        }
        sink.press(q24PressRecord(press, rate));
    }
    q24.clearPresses();
}

void Receiver::takeMessages() {
    if (kind != LIBRARY_CLIP) return;
    CallerIdMessage message;
    while (clip.takeMessage(message)) sink.message(message);
}

void Receiver::finish() {
    if (finished) return;
    finished = true;
    if (kind == LIBRARY_GRID) {
        Press ended;
        if (grouper.finish(ended)) gridPress(ended);
        return;
    }
    // In the order the file decoder's last, empty, piece goes.
    q24.finish();
    if (kind == LIBRARY_CLIP) clip.feed(floats.data(), 0);
    takePresses();
    takeMessages();
    if (kind == LIBRARY_CLIP) {
        clip.finish();
        takeMessages();
    }
}
