/*
 * Turns received bytes into message fields in one pass: parseCallerIdBytes splits off type and
 * length, hands the body to the reader for its layout, then checks the checksum. Lengths are
 * clamped to the bytes present before a body is read, so a cut-off message still yields its
 * leading fields.
 */
#include "analysis/caller_id_message.h"

// The uint8_t casts do the modulo: 0x04, 0x01, 0x4F sum to 0x54 and give 0xAC.
uint8_t callerIdChecksum(const uint8_t* bytes, size_t length) {
    uint8_t sum = 0;
    for (size_t k = 0; k < length; ++k) sum = uint8_t(sum + bytes[k]);
    return uint8_t(-sum);
}

// Only a one-byte value can be a reason; longer text starting with O or P gives ABSENCE_NONE.
static AbsenceReason absenceOf(const uint8_t* value, size_t length) {
    if (length != 1) return ABSENCE_NONE;
    if (value[0] == 'O') return ABSENCE_UNAVAILABLE;
    if (value[0] == 'P') return ABSENCE_PRIVATE;
    return ABSENCE_NONE;
}

static const size_t TIME_LENGTH = 8;  // MMDDHHMM

static void readSingleData(const uint8_t* body, size_t length, CallerIdMessage& message) {
    size_t timeLength = length < TIME_LENGTH ? length : TIME_LENGTH;
    message.hasTime = true;
    message.time.assign(reinterpret_cast<const char*>(body), timeLength);
    if (length <= TIME_LENGTH) return;
    const uint8_t* rest = body + TIME_LENGTH;
    size_t restLength = length - TIME_LENGTH;
    message.numberAbsent = absenceOf(rest, restLength);
    if (message.numberAbsent != ABSENCE_NONE) return;
    message.hasNumber = true;
    message.number.assign(reinterpret_cast<const char*>(rest), restLength);
}

static void readParameters(const uint8_t* body, size_t length, CallerIdMessage& message) {
    size_t at = 0;
    // Code and length must both be there, which also keeps the subtraction for available from
    // wrapping; a lone last byte is dropped.
    while (at + 2 <= length) {
        uint8_t code = body[at];
        size_t declared = body[at + 1];
        const uint8_t* value = body + at + 2;
        size_t available = length - at - 2;
        size_t valueLength = declared < available ? declared : available;
        std::string text(reinterpret_cast<const char*>(value), valueLength);
        switch (code) {
        case 0x01: message.hasTime = true; message.time = text; break;
        case 0x02: message.hasNumber = true; message.number = text; break;
        case 0x04: message.numberAbsent = absenceOf(value, valueLength); break;
        case 0x07: message.hasName = true; message.name = text; break;
        case 0x08: message.nameAbsent = absenceOf(value, valueLength); break;
        default: break;  // a parameter this reader does not use
        }
        // Stepping by the clamped length keeps at within length. A repeated code overwrites the
        // earlier value.
        at += 2 + valueLength;
    }
}

void parseCallerIdBytes(const uint8_t* bytes, size_t length, CallerIdMessage& message) {
    // Set first so that the early returns leave it bad.
    message.checksum = CHECKSUM_BAD;
    if (length == 0) return;
    message.type = bytes[0];
    if (length < 2) return;
    size_t declared = bytes[1];
    size_t available = length - 2;
    // Strictly greater: with declared 3, five bytes in all lack the checksum, while a sixth is it,
    // at index 5.
    bool complete = available > declared;  // the checksum byte arrived too
    size_t bodyLength = declared < available ? declared : available;
    const uint8_t* body = bytes + 2;
    if (message.type == 0x04) readSingleData(body, bodyLength, message);
    else if (message.type & 0x80) readParameters(body, bodyLength, message);
    if (complete && callerIdChecksum(bytes, declared + 2) == bytes[declared + 2]) message.checksum = CHECKSUM_OK;
}
