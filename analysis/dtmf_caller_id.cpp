/*
 * Collects key presses into one message at a time: press opens and extends it, while press,
 * advance and finish can each close it through deliver. The caller's message is written only when
 * the result is true.
 */
#include "analysis/dtmf_caller_id.h"

static bool isStartKey(char key) { return key == 'A' || key == 'B' || key == 'D'; }

static AbsenceReason absenceCode(const std::string& code) {
    if (code == "00") return ABSENCE_UNAVAILABLE;
    if (code == "10") return ABSENCE_PRIVATE;
    return ABSENCE_NONE;
}

bool DtmfCallerId::press(char key, double start, double end, CallerIdMessage& message) {
    bool delivered = false;
    // Closing the old message first lets a start key open the next one in the same call; another
    // key after a long gap is then passed over.
    if (inMessage && (start - lastEnd > MAX_GAP || isStartKey(key))) delivered = deliver(false, message);
    if (!inMessage) {
        if (isStartKey(key)) {
            inMessage = true;
            startKey = key;
            messageStart = start;
            lastEnd = end;
            digits.clear();
        }
        return delivered;
    }
    // Here the message goes on (delivered is false).
    lastEnd = end;
    if (key == 'C') return deliver(true, message);
    digits += key;
    // The key that brings the count to 64 is kept, and the message goes out at once as unfinished.
    return digits.size() >= MAX_DIGITS && deliver(false, message);
}

bool DtmfCallerId::advance(double now, CallerIdMessage& message) {
    return inMessage && now - lastEnd > MAX_GAP && deliver(false, message);
}

bool DtmfCallerId::finish(CallerIdMessage& message) { return inMessage && deliver(false, message); }

bool DtmfCallerId::deliver(bool complete, CallerIdMessage& message) {
    // Cleared before the digit check, so a lone start key also ends its message.
    inMessage = false;
    if (digits.empty()) return false;  // a start key alone, such as a call-waiting acknowledgement
    message = CallerIdMessage();
    message.standard = STANDARD_DTMF;
    message.start = messageStart;
    message.type = startKey;
    message.checksum = complete ? CHECKSUM_NONE : CHECKSUM_BAD;
    AbsenceReason reason = absenceCode(digits);
    // D with 10 is a reason, D with 100 a number.
    if (startKey == 'B' || (startKey == 'D' && reason != ABSENCE_NONE)) {
        message.numberAbsent = reason;
    } else {
        message.hasNumber = true;
        message.number = digits;
    }
    digits.clear();
    return true;
}
