#pragma once
// Caller-ID messages: what a message says, and the parser that reads an FSK
// message's bytes into it.
//
// An FSK message is: type, length L, L bytes of body, and a checksum that makes
// the sum of all L + 3 bytes 0 modulo 256. Two body layouts are read:
//   type 0x04 (single data message): MMDDHHMM, then the number, or one "O"
//     (unavailable) or "P" (private) in its place;
//   type 0x80 and every other type with the top bit set (multiple data message,
//     and the ETSI messages, which share its codes): parameters of code, length,
//     value. Code 0x01 is the date and time, 0x02 the calling number, 0x04 the
//     reason for the number's absence, 0x07 the name, 0x08 the reason for the
//     name's absence ("O" unavailable, "P" private); other codes are skipped by
//     their length.
// Any other type gives its checksum and no fields.
#include <cstddef>
#include <cstdint>
#include <string>

enum CallerIdStandard { STANDARD_BELL202, STANDARD_V23, STANDARD_DTMF };
enum ChecksumState { CHECKSUM_NONE, CHECKSUM_OK, CHECKSUM_BAD };
// Why a number or a name is missing: the letter the FSK formats send for it.
enum AbsenceReason { ABSENCE_NONE = 0, ABSENCE_UNAVAILABLE = 'O', ABSENCE_PRIVATE = 'P' };

struct CallerIdMessage {
    CallerIdStandard standard = STANDARD_BELL202;
    double start = 0;      // seconds from the file's first sample
    int type = 0;          // the FSK message type; for DTMF the start key's character
    ChecksumState checksum = CHECKSUM_NONE;
    // Fields as read; a field whose flag is false was not in the message.
    bool hasTime = false, hasNumber = false, hasName = false;
    std::string time, number, name;  // raw bytes; time is MMDDHHMM when well formed
    AbsenceReason numberAbsent = ABSENCE_NONE, nameAbsent = ABSENCE_NONE;
};

// The sum of bytes modulo 256, negated: the checksum byte that makes the message sum to 0.
uint8_t callerIdChecksum(const uint8_t* bytes, size_t length);

// Reads type, length, body and checksum. A message shorter than its length
// byte says (cut off) is read as far as it goes, a parameter cut in its value
// keeps the bytes that arrived, and the checksum is then CHECKSUM_BAD. Bytes
// after the checksum are ignored. Fills everything but standard and start.
void parseCallerIdBytes(const uint8_t* bytes, size_t length, CallerIdMessage& message);
