#include "library/receiver.h"

#include <new>

namespace {

// Caller ID is read from 6 kHz up, as --clip is: Bell 202's space tone (2200 Hz)
// and its filters need room below half the rate.
const uint32_t CLIP_MIN_RATE = 6000;

}  // namespace

int Receiver::open(DetectorKind kind, uint32_t sampleRate) {
    rate = sampleRate;
    // The rates a file of either layout may have; the detectors' own floors on top.
    if (describeRawSamples("s16le", rate, 1, int16Layout) != 0 || describeRawSamples("f32le", rate, 1, floatLayout) != 0)
        return ZERBAFON_ERROR_RATE;
    if ((kind == DETECTOR_Q24 && rate < Q24Detector::MIN_RATE) || (kind == DETECTOR_CLIP && rate < CLIP_MIN_RATE))
        return ZERBAFON_ERROR_RATE;
    if (kind == DETECTOR_GRID) {
        grid.reset(new (std::nothrow) GridDecoder);
        if (!grid) return ZERBAFON_ERROR_MEMORY;
        grid->begin(rate);  // phases 0, as the command line's decoder starts
        grid->shareRows();
    } else if (kind == DETECTOR_Q24) {
        q24.reset(new (std::nothrow) Q24Decoder);
        if (!q24) return ZERBAFON_ERROR_MEMORY;
        if (!q24->begin(rate)) return ZERBAFON_ERROR_RATE;
    } else {
        clip.reset(new (std::nothrow) ClipDecoder);
        if (!clip) return ZERBAFON_ERROR_MEMORY;
        clip->begin(rate);
    }
    return ZERBAFON_OK;
}

int Receiver::feed(const SampleLayout& layout, const void* samples, size_t count) {
    if (finished) return ZERBAFON_ERROR_FINISHED;
    const uint8_t* bytes = static_cast<const uint8_t*>(samples);
    while (count > 0) {
        uint32_t piece = count < PIECE ? uint32_t(count) : uint32_t(PIECE);
        uint32_t length = piece * layout.frameSize;
        if (grid) grid->feed(layout, bytes, length);
        if (q24) q24->feed(layout, bytes, length);
        if (clip) clip->feed(layout, bytes, length);
        takeResults();
        bytes += length;
        count -= piece;
    }
    return ZERBAFON_OK;
}

void Receiver::takeResults() {
    BlockResult block;
    Press ended;
    while (grid && grid->takeBlock(block))
        if (grouper.add(block.key, ended)) gridPress(ended);
    Q24Press press;
    while (q24 && q24->takePress(press)) sink.press(q24PressRecord(press, rate));
    CallerIdMessage message;
    while (clip && clip->takeMessage(message)) sink.message(message);
}

void Receiver::gridPress(const Press& press) { sink.press(gridPressRecord(press, grid->timing())); }

void Receiver::finish() {
    if (finished) return;
    finished = true;
    if (q24) q24->finish();
    if (clip) clip->finish();
    takeResults();
    Press ended;
    if (grid && grouper.finish(ended)) gridPress(ended);
}
