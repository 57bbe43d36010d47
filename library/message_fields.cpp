/*
 * Names a message's FSK type and reads two-digit fields from its time.
 */
#include "library/message_fields.h"

const char* messageTypeName(const CallerIdMessage& m) {
    if (m.standard == STANDARD_DTMF) return nullptr;
    return m.type == 0x04 ? "SDMF" : m.type == 0x80 ? "MDMF" : nullptr;
}

int messageTimeField(const CallerIdMessage& m, int k) {
    // For "12311545", field 2 starts at character 4 and gives 15.
    size_t at = size_t(2 * k);
    if (!m.hasTime || m.time.size() < at + 2) return -1;
    char tens = m.time[at], units = m.time[at + 1];
    if (tens < '0' || tens > '9' || units < '0' || units > '9') return -1;
    return (tens - '0') * 10 + (units - '0');
}
