/*
 * Finds caller-ID messages in one stream of samples, with an FSK receiver and a DTMF one fed by
 * the q24 detector's presses. Call begin, then feed repeatedly, then finish. Both receivers'
 * messages meet in waiting, sorted by start, and takeMessage releases one when no earlier one can
 * still come. Take the presses with takePress after each feed and after finish, since the next
 * handOver empties their list.
 */
#include "library/clip_decoder.h"

#include <algorithm>

void ClipDecoder::begin(uint32_t sampleRate, uint64_t firstSample) {
    // A rate of 0 becomes 1, since times are divided by it.
    rate = sampleRate ? sampleRate : 1;
    offsetSeconds = double(firstSample) / rate;
    q24.begin(sampleRate, firstSample);
    fsk = FskCallerId(sampleRate);
    dtmf = DtmfCallerId();
    samplesFed = firstSample;
    finished = false;
    waiting.clear();
    found.clear();
    foundTaken = 0;
}

void ClipDecoder::feed(const SampleLayout& layout, const uint8_t* bytes, uint32_t length) {
    q24.feed(layout, bytes, length);
    // Reads the samples q24 holds after its own feed, so q24.feed must come first.
    fsk.feed(q24.samples(), q24.sampleCount(), [this](const CallerIdMessage& message) { holdFsk(message); });
    samplesFed += q24.sampleCount();
    handOver();
    // Every press the detector has reported for the samples fed is in.
    CallerIdMessage message;
    if (dtmf.advance(double(samplesFed) / rate - PRESS_LATENCY, message)) hold(message);
}

void ClipDecoder::handOver() {
    found.clear();
    foundTaken = 0;
    Q24Press press;
    CallerIdMessage message;
    while (q24.takePress(press)) {
        found.push_back(press);
        if (dtmf.press(press.key, double(press.startSample) / rate, double(press.endSample) / rate, message))
            hold(message);
    }
}

void ClipDecoder::finish() {
    // Ending q24 first can release a last press, which dtmf needs before it is finished itself.
    q24.finish();
    handOver();
    CallerIdMessage message;
    if (fsk.finish(message)) holdFsk(message);
    if (dtmf.finish(message)) hold(message);
    finished = true;
}

double ClipDecoder::pendingFrom() const {
    // A DTMF message not yet begun begins with a press not yet handed over.
    double undecided = double(q24.undecidedFrom()) / rate;
    return std::min(fsk.earliestPendingStart() + offsetSeconds, dtmf.earliestPendingStart(undecided));
}

bool ClipDecoder::takeMessage(CallerIdMessage& message) {
    if (waiting.empty()) return false;
    // With a message at 5.0 s and pendingFrom at 3.2 s, one from 4 s could still arrive, so the
    // first is held back.
    if (!finished && waiting.front().start > pendingFrom()) return false;
    message = waiting.front();
    waiting.erase(waiting.begin());
    return true;
}

bool ClipDecoder::takePress(Q24Press& press) {
    if (foundTaken == found.size()) return false;
    press = found[foundTaken++];
    return true;
}

// The FSK receiver counts from the first sample it was fed.
void ClipDecoder::holdFsk(const CallerIdMessage& message) {
    CallerIdMessage shifted = message;
    shifted.start += offsetSeconds;
    hold(shifted);
}

void ClipDecoder::hold(const CallerIdMessage& message) {
    auto later = [](const CallerIdMessage& a, const CallerIdMessage& b) { return a.start < b.start; };
    // upper_bound keeps messages with equal starts in order of arrival.
    waiting.insert(std::upper_bound(waiting.begin(), waiting.end(), message, later), message);
}
