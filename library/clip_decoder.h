#pragma once
// ClipDecoder: every caller-ID message in a stream of samples of any layout, FSK
// (Bell 202 or V.23, told apart by their tones) and DTMF alike, in the order of
// their starts.
//
// The bytes go through a Q24Decoder: its floats to the FSK receiver, its presses
// (all sixteen keys) to the DTMF caller-ID parser. Each reports a message only
// once it has ended, so a message is held until neither can still report one that
// started earlier; what waits is a few messages at most, whatever the stream's
// length; one not yet begun is bounded by the detector's first undecided sample
// (a press under way, however long, may still begin one). The detector reports a
// press after its end, so the DTMF message's clock runs PRESS_LATENCY seconds
// behind the samples fed: a message ends for want of a key only once every press
// that began within its gap has been handed over, which makes the messages the
// same whatever the pieces the input comes in (for keys shorter than PRESS_LATENCY).
#include <vector>

#include "analysis/caller_id_message.h"
#include "analysis/dtmf_caller_id.h"
#include "analysis/fsk_caller_id.h"
#include "audio/sample_layout.h"
#include "library/q24_decoder.h"

class ClipDecoder {
public:
    static constexpr double PRESS_LATENCY = 1.0;  // seconds

    // Samples are numbered (and times counted) from firstSample: a run of a longer input.
    void begin(uint32_t sampleRate, uint64_t firstSample = 0);
    // The next bytes, whole frames of the layout.
    void feed(const SampleLayout& layout, const uint8_t* bytes, uint32_t length);
    void finish();
    // The earliest message whose turn has come; false when none has.
    bool takeMessage(CallerIdMessage& message);
    // The presses the detector found in the last feed (or finish), in order; they
    // are dropped at the next feed.
    bool takePress(Q24Press& press);
    // No message still to come can start before this (seconds from the first sample).
    double pendingFrom() const;

    uint32_t frameStep() const { return q24.frameStep(); }
    const Q24Decoder& detector() const { return q24; }

private:
    void handOver();
    void hold(const CallerIdMessage& message);
    void holdFsk(const CallerIdMessage& message);

    double rate = 8000;
    double offsetSeconds = 0;  // of firstSample
    Q24Decoder q24;
    FskCallerId fsk{8000};
    DtmfCallerId dtmf;
    uint64_t samplesFed = 0;
    bool finished = false;
    std::vector<CallerIdMessage> waiting;  // by start
    std::vector<Q24Press> found;           // of the last feed
    size_t foundTaken = 0;
};
