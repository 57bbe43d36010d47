#pragma once
// The records the library hands out, kept in order until they are taken, and the
// detectors by name.
#include <deque>

#include "analysis/caller_id_message.h"
#include "analysis/q24_detector.h"
#include "library/detector_kind.h"
#include "library/grid_decoder.h"
#include "library/press_grouper.h"
#include "zerbafon.h"

// ZERBAFON_OK with kind set, or ZERBAFON_ERROR_DETECTOR (also for NULL).
int detectorByName(const char* name, DetectorKind& kind);

// Where records go: to the callbacks given, or into the queues for polling.
class RecordSink {
public:
    explicit RecordSink(const zerbafon_callbacks* callbacks);
    void press(const zerbafon_press& press);
    void message(const CallerIdMessage& message);
    bool takePress(zerbafon_press& press);
    // The message's fields point into the receiver's copy, valid until the next take.
    bool takeMessage(zerbafon_message& message);

private:
    zerbafon_callbacks callbacks = {};
    std::deque<zerbafon_press> presses;
    std::deque<CallerIdMessage> messages;
    CallerIdMessage taken;
};

// The C record of a message whose strings stay in `message`.
zerbafon_message messageRecord(const CallerIdMessage& message);

// A press of blocks as zerbafon-decode --json times it; a q24 press in seconds.
zerbafon_press gridPressRecord(const Press& press, const BlockTiming& timing);
zerbafon_press q24PressRecord(const Q24Press& press, uint32_t rate);
