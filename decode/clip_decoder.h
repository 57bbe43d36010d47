#pragma once
// ClipDecoder: every caller-ID message in a WAV file, FSK (Bell 202 or V.23,
// told apart by their tones) and DTMF alike, in the order of their starts.
//
// The file comes through a FileDecoder opened for the q24 detector, buffer by
// buffer: its float samples go to the FSK receiver, its presses (all sixteen
// keys) to the DTMF caller-ID parser. Each reports a message only once it has
// ended, so a message is held until neither can still report one that started
// earlier; what waits is a few messages at most, whatever the file's length.
// The detector reports a press after its end, so the DTMF message's clock runs
// PRESS_LATENCY seconds behind the samples fed: a message ends for want of a key
// only once every press that began within its gap has been handed over, which
// makes the messages the same whatever the pieces the input comes in (for keys
// shorter than PRESS_LATENCY; a start key held longer may also come out after a
// message that began later).
#include <vector>

#include "analysis/caller_id_message.h"
#include "analysis/dtmf_caller_id.h"
#include "analysis/fsk_caller_id.h"
#include "decode/file_decoder.h"

// What is done with each press when nothing is to be done.
struct NoPress {
    void operator()(const Q24Press&) const {}
};

class ClipDecoder {
public:
    static constexpr double PRESS_LATENCY = 1.0;  // seconds

    // Decodes the rest of the file (opened with DETECTOR_Q24), handing every
    // message to onMessage in time order, the number of frames of each piece, once
    // its messages are out, to onPiece, and every press the detector finds to
    // onPress as it ends.
    template <typename OnMessage, typename OnPiece = NoPiece, typename OnPress = NoPress>
    void decodeRest(FileDecoder& file, OnMessage onMessage, OnPiece onPiece = OnPiece(), OnPress onPress = OnPress()) {
        begin(file.sampleRate());
        CallerIdMessage message;
        Q24Press press;
        bool more;
        do {
            more = file.decodeBuffer();
            feed(file.floatSamples(), file.floatCount());
            while (file.takePress(press)) {
                this->press(press);
                onPress(press);
            }
            caughtUp();
            while (takeMessage(message)) onMessage(message);
            onPiece(file.floatCount());
        } while (more);
        finish();
        while (takeMessage(message)) onMessage(message);
    }

    void begin(uint32_t sampleRate);
    // The next piece's samples, then the presses found in it, then caughtUp.
    void feed(const float* samples, uint32_t count);
    void press(const Q24Press& press);
    // Every press the detector has reported for the samples fed is in.
    void caughtUp();
    void finish();
    // The earliest message whose turn has come; false when none has.
    bool takeMessage(CallerIdMessage& message);

private:
    void hold(const CallerIdMessage& message);

    double rate = 8000;
    FskCallerId fsk{8000};
    DtmfCallerId dtmf;
    uint64_t samplesFed = 0;
    bool finished = false;
    std::vector<CallerIdMessage> waiting;  // by start
};
