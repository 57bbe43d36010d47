#pragma once
// DtmfCallerId: caller ID sent as DTMF keys before the first ring, from a
// sequence of key presses (each with its key and its start and end in seconds).
//
// A message begins with a start key, A (or D), and ends with C; the digits
// between are the calling number. B with a code in place of the number gives
// the reason for its absence, 00 unavailable and 10 private; a D followed by
// exactly one of these two codes reads the same way (a D with any other digits
// is a number). Other codes after B leave number and reason empty.
// A message ends unfinished (checksum CHECKSUM_BAD, the number as far as it
// got) when a new start key comes before its C, when more than MAX_GAP
// seconds pass after a key, at the end of the input, or when it holds
// MAX_DIGITS keys without a C. Keys outside a message are not caller ID and
// are passed over. A complete message has no checksum (CHECKSUM_NONE).
// A start key followed by no digit is no message: a phone acknowledges a
// call-waiting alert with a lone D before the FSK message comes.
#include <string>

#include "analysis/caller_id_message.h"

class DtmfCallerId {
public:
    static constexpr double MAX_GAP = 1.0;  // seconds; the keys come 50 to 100 ms apart
    static constexpr size_t MAX_DIGITS = 64;   // longer than any number the formats carry

    // The next press, in time order; true with a message that it completed or cut off.
    bool press(char key, double start, double end, CallerIdMessage& message);
    // Time has reached now (seconds) without a press: true with a message that timed out.
    bool advance(double now, CallerIdMessage& message);
    // At the end of the input: true with the message that was cut off, if any.
    bool finish(CallerIdMessage& message);
    // No message found from here on can start before this (seconds); now when none is under way.
    double earliestPendingStart(double now) const { return inMessage ? messageStart : now; }

private:
    // False, with nothing delivered, for a message without a digit.
    bool deliver(bool complete, CallerIdMessage& message);

    bool inMessage = false;
    char startKey = 0;
    double messageStart = 0, lastEnd = 0;
    std::string digits;
};
