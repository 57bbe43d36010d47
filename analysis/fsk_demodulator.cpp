#include "analysis/fsk_demodulator.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "analysis/first_sample.h"

static const double START_BIT_LEAST = 150;  // Hz: a start bit's mean; space is at +400 or +500

// The sample that ends a period of the mark grid: the first whose end, its
// number + 1, reaches periodEnd (> 1). Whole numbers are exact in a double, so
// that is ⌈periodEnd⌉ - 1.
static uint64_t lastOfPeriod(double periodEnd) {
    int64_t end = int64_t(periodEnd);
    if (double(end) < periodEnd) ++end;
    return uint64_t(end - 1);
}

FskDemodulator::FskDemodulator(uint32_t sampleRate, const FskFrontEndImplementation& frontEnd)
    : frontEnd(&frontEnd),
      frontEndState(sampleRate),
      rate(frontEndState.outputRate),
      samplesPerBit(rate / BAUD),
      periodEnd(samplesPerBit),
      periodLast(lastOfPeriod(periodEnd)) {}

bool FskDemodulator::receivePrepared(uint32_t& next, uint32_t count, uint64_t stop, FskCharacter& character) {
    // The period's sums, the bit being summed and the position in locals, so that
    // the loop keeps them in registers (a sum through memory waits on its store at
    // every sample); the members are written where a call reads them.
    double sum = periodSum, powerSum = periodPower;
    uint32_t summed = periodCount;
    double bit = receiving ? bitSum[bitsDone] : 0;
    uint64_t index = sampleIndex;
    double previous = lastSmoothed;
    uint32_t k = next;
    bool done = false;
    while (k < count && !done) {
        double smoothed = prepared.smoothed[k];
        double power = prepared.power[k];
        sum += prepared.frequency[k];
        powerSum += power;
        ++summed;
        if (index >= periodLast) {
            endPeriod(sum, powerSum, summed);
            sum = powerSum = 0;
            summed = 0;
        }
        if (receiving) {
            if (index >= windowFrom && index < windowTo) {
                bit += smoothed;
                if (bitsDone == 0) {
                    ++bitCount;
                    startBitPower += power;
                }
            }
            if (index >= decideAt) {
                bitSum[bitsDone] = bit;
                done = decideBit(character);
                bit = receiving ? bitSum[bitsDone] : 0;
            }
        }
        // A stop bit can be followed at once by the next start bit, so the edge is
        // looked for in the same sample that ended a character. One branch on all
        // three: in noise the two signs are a coin toss each sample.
        if (!receiving & (previous <= 0) & (smoothed > 0)) {
            sampleIndex = index;
            lastSmoothed = previous;
            beginCharacter(smoothed);
            bit = bitSum[0];
        }
        previous = smoothed;
        ++index;
        ++k;
        if (index >= stop) break;
    }
    if (receiving) bitSum[bitsDone] = bit;
    sampleIndex = index;
    lastSmoothed = previous;
    next = k;
    periodSum = sum;
    periodPower = powerSum;
    periodCount = summed;
    return done;
}

void FskDemodulator::endPeriod(double sum, double power, uint32_t count) {
    double mean = sum / count;
    double meanPower = power / count;
    bellMark.period(periodEnd - samplesPerBit, periodEnd, mean, meanPower);
    v23Mark.period(periodEnd - samplesPerBit, periodEnd, mean, meanPower);
    periodEnd += samplesPerBit;
    periodLast = lastOfPeriod(periodEnd);
}

void FskDemodulator::beginCharacter(double smoothed) {
    // The crossing, interpolated between this sample and the one before.
    edge = double(sampleIndex) - smoothed / (smoothed - lastSmoothed);
    receiving = true;
    bitsDone = 0;
    timeBit();
    bitCount = 0;
    startBitPower = 0;
    for (double& sum : bitSum) sum = 0;
    pending = FskCharacter();
    pending.start = edge;
    // The mark is the run whose last mark period ends at most two periods before
    // the edge (the period that holds the edge is no longer mark).
    auto fits = [&](const FskMarkRun& run) { return run.markBits() && edge - run.lastMarkEnd() <= 2 * samplesPerBit; };
    // Of the two, the longer run's mean names the modulation (its window holds
    // the other's mark as well), and that modulation's own run is the mark.
    bool bell = fits(bellMark), v23 = fits(v23Mark);
    if (bell && v23) {
        const FskMarkRun& longer = bellMark.markBits() >= v23Mark.markBits() ? bellMark : v23Mark;
        bell = std::fabs(longer.meanFrequency() - bellMark.centre()) <= std::fabs(longer.meanFrequency() - v23Mark.centre());
    }
    const FskMarkRun* mark = bell ? &bellMark : v23 ? &v23Mark : nullptr;
    if (!mark) return;
    pending.markBits = mark->markBits();
    pending.markBitsSinceCharacter = mark->marksSinceCharacter();
    pending.markStart = mark->start();
    pending.markFrequency = mark->meanFrequency();
    pending.markPowerVariation = mark->powerVariation();
    markPower = mark->meanPower();
}

double FskDemodulator::markBegin() const {
    double begin = double(sampleIndex);
    for (const FskMarkRun* run : {&bellMark, &v23Mark})
        if (run->open() && run->start() < begin) begin = run->start();
    return begin;
}

// Inlined: it runs two or three times a bit.
inline __attribute__((always_inline)) uint64_t FskDemodulator::firstSampleAt(double bits) const {
    // The first sample whose position, (sample - edge) / samplesPerBit, reaches bits.
    return firstSampleWhere(edge + bits * samplesPerBit,
                            [&](uint64_t n) { return (double(n) - edge) / samplesPerBit >= bits; });
}

void FskDemodulator::timeBit() {
    // Each bit is summed over its middle half and decided after it; the stop bit
    // after its second quarter already, so that a start bit straight after it is
    // not missed.
    windowFrom = firstSampleAt(bitsDone + 0.25);
    windowTo = firstSampleAt(bitsDone + 0.75);
    decideAt = bitsDone == 9 ? firstSampleAt(9.5) : windowTo;
}

bool FskDemodulator::decideBit(FskCharacter& character) {
    if (bitsDone == 0 && bitSum[0] <= START_BIT_LEAST * bitCount) {
        receiving = false;  // the start bit was not space: a glitch in the mark, or silence
        return false;
    }
    // A start bit far weaker than the mark before it is noise in a dropout: the
    // character is read, but the mark is not its own.
    if (bitsDone == 0 && pending.markBits && startBitPower < FskMarkRun::LOSS_POWER * markPower * bitCount)
        pending.markBits = 0;
    if (++bitsDone < 10) {
        timeBit();
        return false;
    }
    receiving = false;
    uint8_t value = 0;
    for (int k = 0; k < 8; ++k)
        if (bitSum[1 + k] < 0) value |= uint8_t(1 << k);  // mark is 1
    pending.value = value;
    pending.framed = bitSum[9] < 0;
    pending.end = edge + 10 * samplesPerBit;
    bellMark.characterReceived();
    v23Mark.characterReceived();
    character = pending;
    return true;
}
