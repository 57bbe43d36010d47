/*
 * Turns the decoders' results into the C records of zerbafon.h and passes them on. A record goes
 * straight to its callback when one is set; otherwise it waits in a queue, first in, first out,
 * until a take call removes it. Message records hold pointers into a CallerIdMessage, so that
 * message must outlive the record's use; press records are plain values.
 */
#include "library/records.h"

#include <cstring>

#include "library/message_fields.h"

int detectorByName(const char* name, DetectorKind& kind) {
    if (!name) return ZERBAFON_ERROR_DETECTOR;
    if (std::strcmp(name, "grid") == 0) kind = DETECTOR_GRID;
    else if (std::strcmp(name, "q24") == 0) kind = DETECTOR_Q24;
    else if (std::strcmp(name, "clip") == 0) kind = DETECTOR_CLIP;
    else return ZERBAFON_ERROR_DETECTOR;
    return ZERBAFON_OK;
}

RecordSink::RecordSink(const zerbafon_callbacks* given) {
    // Copied, so the caller's struct need not outlive this call. Null leaves all the callbacks
    // null, and records are then queued.
    if (given) callbacks = *given;
}

void RecordSink::press(const zerbafon_press& press) {
    if (callbacks.on_press) callbacks.on_press(callbacks.user, &press);
    else presses.push_back(press);
}

void RecordSink::message(const CallerIdMessage& message) {
    if (callbacks.on_message) {
        // The record is a local and its strings belong to message, so the callback must copy what
        // it keeps.
        zerbafon_message record = messageRecord(message);
        callbacks.on_message(callbacks.user, &record);
    } else {
        messages.push_back(message);
    }
}

bool RecordSink::takePress(zerbafon_press& press) {
    if (presses.empty()) return false;
    press = presses.front();
    presses.pop_front();
    return true;
}

bool RecordSink::takeMessage(zerbafon_message& message) {
    if (messages.empty()) return false;
    // Moved out before the pop, because the record's pointers would dangle if they pointed into
    // the queue's element. An empty queue leaves taken, and so the last record's strings,
    // untouched.
    taken = std::move(messages.front());
    messages.pop_front();
    message = messageRecord(taken);
    return true;
}

namespace {

// Absent gives null and 0, while present but empty gives a non-null pointer and 0.
void field(bool present, const std::string& bytes, const char*& data, size_t& length) {
    data = present ? bytes.c_str() : nullptr;
    length = present ? bytes.size() : 0;
}

int standardNumber(CallerIdStandard standard) {
    return standard == STANDARD_V23 ? ZERBAFON_V23 : standard == STANDARD_DTMF ? ZERBAFON_DTMF : ZERBAFON_BELL202;
}

int checksumNumber(ChecksumState checksum) {
    return checksum == CHECKSUM_OK ? ZERBAFON_CHECKSUM_OK : checksum == CHECKSUM_BAD ? ZERBAFON_CHECKSUM_BAD
                                                                                       : ZERBAFON_CHECKSUM_NONE;
}

}  // namespace

zerbafon_message messageRecord(const CallerIdMessage& m) {
    zerbafon_message record = {};
    record.standard = standardNumber(m.standard);
    record.start = m.start;
    record.type = m.type;
    record.type_name = messageTypeName(m);
    record.checksum = checksumNumber(m.checksum);
    field(m.hasTime, m.time, record.time, record.time_length);
    int* parts[] = {&record.month, &record.day, &record.hour, &record.minute};
    // The order of parts must match the index messageTimeField takes.
    for (int k = 0; k < 4; ++k) *parts[k] = messageTimeField(m, k);
    field(m.hasNumber, m.number, record.number, record.number_length);
    field(m.hasName, m.name, record.name, record.name_length);
    record.number_absent = m.numberAbsent;  // the same letters
    record.name_absent = m.nameAbsent;
    return record;
}

zerbafon_press gridPressRecord(const Press& press, const BlockTiming& timing) {
    zerbafon_press record = {};
    record.key = press.key;
    record.start = timing.blockStart(press.firstBlock);
    // The end is the start of the block after the last: firstBlock 10 and blockCount 3 end at
    // blockStart(13).
    record.end = timing.blockStart(press.firstBlock + press.blockCount);
    record.first_block = press.firstBlock;
    record.block_count = press.blockCount;
    return record;
}

zerbafon_press q24PressRecord(const Q24Press& press, uint32_t rate) {
    zerbafon_press record = {};
    record.key = press.key;
    // At 8000 Hz, samples 4000 to 4800 give 0.5 to 0.6 s. The block fields stay 0.
    record.start = double(press.startSample) / double(rate);
    record.end = double(press.endSample) / double(rate);
    return record;
}
