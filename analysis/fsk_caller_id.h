#pragma once
// FskCallerId: caller-ID messages from samples, in either FSK modulation.
//
// A message is what follows a mark signal of at least 40 bit periods (the
// formats send 180, or 80 ± 25 on a line in use) of steady power (voiced
// speech that sits near a mark pulses with its pitch): the first character
// after it is the type, the second the length L, and the message ends with its
// checksum, L + 3 characters in all. The mark's mean frequency names the
// modulation: below 1250 Hz Bell 202 (mark 1200 Hz), above it V.23 (1300 Hz).
// A message starts at its channel seizure (the alternating bits, which read
// as characters 0x55) when one ran up to the mark, or else at the mark.
// A message that stops before its checksum (more than 20 bit periods without
// a character; the formats allow 10, or the end of the input) is given as far
// as it got, with a bad checksum; but one that stops after its first character
// is no message (a noise glitch in the mark read as a character, which the
// real type byte follows after more mark), and a first character followed by
// more than MAX_MARK_BETWEEN bits of mark gives way to the next as the type.
#include <cstdint>
#include <vector>

#include "analysis/caller_id_message.h"
#include "analysis/fsk_demodulator.h"

class FskCallerId {
public:
    static constexpr uint32_t MIN_MARK_BITS = 40;
    static constexpr double MAX_MARK_POWER_VARIATION = 0.5;  // a mark's tone is steady
    static constexpr uint32_t MAX_GAP_BITS = 20;
    static constexpr uint32_t MAX_MARK_BETWEEN = 12;  // bits between two characters; the formats allow 10

    explicit FskCallerId(uint32_t sampleRate, const FskFrontEndImplementation& frontEnd = bestFskFrontEnd());
    // The next sample (full scale ±1); true when a message ended with it.
    bool feed(float sample, CallerIdMessage& message) {
        uint32_t k = 0;
        return receivePrepared(k, demodulator.prepare(&sample, 1), message);
    }
    // The same for a block of samples, a block of the demodulator at a time: each
    // message, as it ends, goes to take.
    template <typename Take>
    void feed(const float* samples, size_t count, Take take) {
        CallerIdMessage message;
        while (count) {
            uint32_t n = count < FskDemodulator::PREPARED ? uint32_t(count) : FskDemodulator::PREPARED;
            uint32_t prepared = demodulator.prepare(samples, n);
            for (uint32_t k = 0; k < prepared;)
                if (receivePrepared(k, prepared, message)) take(message);
            samples += n;
            count -= n;
        }
    }
    // At the end of the input: true with the message that was cut off, if any.
    bool finish(CallerIdMessage& message);
    // No message found from here on can start before this many seconds.
    double earliestPendingStart() const;

private:
    // The prepared samples from k on, up to the one that ends a message (true) or count.
    bool receivePrepared(uint32_t& k, uint32_t count, CallerIdMessage& message);
    void take(const FskCharacter& character);
    bool gapTooLong(uint64_t samplesFed) const;
    void characterEnded(double end);
    bool deliver(CallerIdMessage& message);

    FskDemodulator demodulator;
    bool inMessage = false;
    bool ended = false;  // the message in progress is complete or given up
    std::vector<uint8_t> bytes;
    CallerIdStandard standard = STANDARD_BELL202;
    double messageStart = 0;  // samples
    double lastEnd = 0;       // the last character's end, samples
    uint64_t gapEnd = 0;      // the samples fed at which the gap after it grows too long
    // The channel seizure seen last: its first character's start and its end.
    bool seizure = false;
    double seizureStart = 0, seizureEnd = 0;
    bool seizureUsed = false;  // the message under way began with the seizure
};
