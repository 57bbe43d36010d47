#include "analysis/fsk_caller_id.h"

#include "analysis/first_sample.h"

static const uint8_t SEIZURE_CHARACTER = 0x55;  // 0101... read as start, 1010 1010 LSB first, stop
static const double BELL_V23_BOUNDARY = -450;   // Hz from 1700: between the marks at -500 and -400
// The seizure's last bits and the first of the mark read as one more character
// (0xD5 when the seizure ends with a 1), so the mark starts up to a character
// and a bit period of the grid after the last 0x55 ends.
static const double SEIZURE_TO_MARK_BITS = 12;

FskCallerId::FskCallerId(uint32_t sampleRate, const FskFrontEndImplementation& frontEnd)
    : demodulator(sampleRate, frontEnd) {}

bool FskCallerId::receivePrepared(uint32_t& k, uint32_t count, CallerIdMessage& message) {
    while (k < count) {
        // The demodulator stops where something may happen here: a character, or the gap's end.
        FskCharacter character;
        if (demodulator.receivePrepared(k, count, inMessage && !ended ? gapEnd : UINT64_MAX, character)) take(character);
        if (inMessage && !ended && gapTooLong(demodulator.samplesFed())) {
            ended = true;  // the rest never came
            if (bytes.size() == 1) {
                // A type byte and then more mark: it was a glitch in the mark, whose
                // seizure still belongs to the message that follows.
                inMessage = ended = false;
                seizure = seizureUsed;
                continue;
            }
        }
        if (ended && deliver(message)) return true;
    }
    return false;
}

bool FskCallerId::gapTooLong(uint64_t samplesFed) const {
    return double(samplesFed) - lastEnd > MAX_GAP_BITS * demodulator.bitLength();
}

void FskCallerId::characterEnded(double end) {
    lastEnd = end;
    gapEnd = firstSampleWhere(end + MAX_GAP_BITS * demodulator.bitLength(), [&](uint64_t n) { return gapTooLong(n); });
}

bool FskCallerId::finish(CallerIdMessage& message) {
    if (!inMessage) return false;
    ended = true;
    return deliver(message);
}

double FskCallerId::earliestPendingStart() const {
    if (inMessage) return demodulator.seconds(messageStart);
    // A mark under way now could still begin one, and so could the seizure before it.
    double horizon = demodulator.markBegin();
    if (seizure && horizon - seizureEnd <= SEIZURE_TO_MARK_BITS * demodulator.bitLength() && seizureStart < horizon)
        horizon = seizureStart;
    return demodulator.seconds(horizon);
}

void FskCallerId::take(const FskCharacter& character) {
    if (inMessage && bytes.size() == 1 && character.framed && character.markBitsSinceCharacter > MAX_MARK_BETWEEN) {
        // More mark after the first character than the formats allow between
        // two: that was a glitch in the mark, and this is the type byte.
        bytes.assign(1, character.value);
        characterEnded(character.end);
        standard = character.markFrequency < BELL_V23_BOUNDARY ? STANDARD_BELL202 : STANDARD_V23;
        return;
    }
    if (inMessage) {
        bytes.push_back(character.value);
        characterEnded(character.end);
        if (bytes.size() >= 2 && bytes.size() == size_t(bytes[1]) + 3) ended = true;
        return;
    }
    if (character.markBits >= MIN_MARK_BITS && character.markPowerVariation <= MAX_MARK_POWER_VARIATION &&
        character.framed) {
        inMessage = true;
        ended = false;
        bytes.assign(1, character.value);
        characterEnded(character.end);
        standard = character.markFrequency < BELL_V23_BOUNDARY ? STANDARD_BELL202 : STANDARD_V23;
        bool seized = seizure && character.markStart - seizureEnd <= SEIZURE_TO_MARK_BITS * demodulator.bitLength();
        messageStart = seized ? seizureStart : character.markStart;
        seizureUsed = seizure;
        seizure = false;
        return;
    }
    if (character.value == SEIZURE_CHARACTER && character.framed) {
        // A seizure character continues the seizure when it follows the last one directly.
        if (!seizure || character.start - seizureEnd > 2 * demodulator.bitLength()) seizureStart = character.start;
        seizure = true;
        seizureEnd = character.end;
    }
}

bool FskCallerId::deliver(CallerIdMessage& message) {
    message = CallerIdMessage();
    parseCallerIdBytes(bytes.data(), bytes.size(), message);
    message.standard = standard;
    message.start = demodulator.seconds(messageStart);
    inMessage = false;
    ended = false;
    bytes.clear();
    return true;
}
