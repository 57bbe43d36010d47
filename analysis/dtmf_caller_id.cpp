#include "analysis/dtmf_caller_id.h"

static bool isStartKey(char key) { return key == 'A' || key == 'B' || key == 'D'; }

static AbsenceReason absenceCode(const std::string& code) {
    if (code == "00") return ABSENCE_UNAVAILABLE;
    if (code == "10") return ABSENCE_PRIVATE;
    return ABSENCE_NONE;
}

bool DtmfCallerId::press(char key, double start, double end, CallerIdMessage& message) {
    bool delivered = false;
    if (inMessage && (start - lastEnd > MAX_GAP || isStartKey(key))) {
        deliver(false, message);
        delivered = true;
    }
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
    // Here delivered is false: a message went on.
    lastEnd = end;
    if (key == 'C') {
        deliver(true, message);
        return true;
    }
    digits += key;
    if (digits.size() < MAX_DIGITS) return false;
    deliver(false, message);
    return true;
}

bool DtmfCallerId::advance(double now, CallerIdMessage& message) {
    if (!inMessage || now - lastEnd <= MAX_GAP) return false;
    deliver(false, message);
    return true;
}

bool DtmfCallerId::finish(CallerIdMessage& message) {
    if (!inMessage) return false;
    deliver(false, message);
    return true;
}

void DtmfCallerId::deliver(bool complete, CallerIdMessage& message) {
    message = CallerIdMessage();
    message.standard = STANDARD_DTMF;
    message.start = messageStart;
    message.type = startKey;
    message.checksum = complete ? CHECKSUM_NONE : CHECKSUM_BAD;
    AbsenceReason reason = absenceCode(digits);
    if (startKey == 'B' || (startKey == 'D' && reason != ABSENCE_NONE)) {
        message.numberAbsent = reason;
    } else {
        message.hasNumber = true;
        message.number = digits;
    }
    inMessage = false;
    digits.clear();
}
