/*
 * Merges the messages of two independent receivers into one list sorted by start time. Both report
 * through hold, and takeMessage releases the front entry once neither receiver has an earlier one
 * pending.
 */
#include "decode/clip_decoder.h"

#include <algorithm>

void ClipDecoder::begin(uint32_t sampleRate) {
    // The rate is a divisor below, so zero becomes 1.
    rate = sampleRate ? sampleRate : 1;
    fsk = FskCallerId(sampleRate);
    dtmf = DtmfCallerId();
    samplesFed = 0;
    finished = false;
    waiting.clear();
}

void ClipDecoder::feed(const float* samples, uint32_t count) {
    fsk.feed(samples, count, [this](const CallerIdMessage& message) { hold(message); });
    samplesFed += count;
}

void ClipDecoder::caughtUp() {
    CallerIdMessage message;
    // With 5 s of samples fed, the DTMF parser is told that only 4 s have passed.
    if (dtmf.advance(double(samplesFed) / rate - PRESS_LATENCY, message)) hold(message);
}

void ClipDecoder::press(const Q24Press& press) {
    CallerIdMessage message;
    if (dtmf.press(press.key, double(press.startSample) / rate, double(press.endSample) / rate, message))
        hold(message);
}

void ClipDecoder::finish() {
    CallerIdMessage message;
    if (fsk.finish(message)) hold(message);
    if (dtmf.finish(message)) hold(message);
    finished = true;
}

bool ClipDecoder::takeMessage(CallerIdMessage& message) {
    if (waiting.empty()) return false;
    double now = double(samplesFed) / rate;
    // If a message starting at 12 s waits while a receiver has one pending from 10 s, it stays
    // until that one is settled.
    double horizon = std::min(fsk.earliestPendingStart(), dtmf.earliestPendingStart(now - PRESS_LATENCY));
    if (!finished && waiting.front().start > horizon) return false;
    message = waiting.front();
    waiting.erase(waiting.begin());
    return true;
}

void ClipDecoder::hold(const CallerIdMessage& message) {
    // upper_bound places a message after those with an equal start, so ties keep their order of
    // arrival.
    auto later = [](const CallerIdMessage& a, const CallerIdMessage& b) { return a.start < b.start; };
    waiting.insert(std::upper_bound(waiting.begin(), waiting.end(), message, later), message);
}
