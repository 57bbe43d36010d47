#include "analysis/fsk_demodulator.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "analysis/phase_angle.h"

static const double BASEBAND_CUTOFF = 1000;   // Hz: passes ±500 Hz tones and their keying sidebands
static const double SMOOTHING_CUTOFF = 1000;  // Hz: above the 600 Hz of alternating bits
static const double CLAMP = 1500;             // Hz: beyond any tone, so only clicks are cut
static const double START_BIT_LEAST = 150;   // Hz: a start bit's mean; space is at +400 or +500
// |z|⁴ of a baseband at about -150 dBFS (|z| = 1e-7.5): far below one step of a
// 24-bit sample, far above where the filters' ringing ends in denormals.
static const double SILENCE_FLOOR = 1e-30;
static const uint32_t RENORMALISE_EVERY = 1024;         // samples; the rounding drift stays below 1e-13

FskDemodulator::FskDemodulator(uint32_t sampleRate)
    : rate(sampleRate ? sampleRate : 1),
      samplesPerBit(rate / BAUD),
      hzPerRadian(rate / (2 * M_PI)),
      stepRe(std::cos(2 * M_PI * CENTRE / rate)),
      stepIm(-std::sin(2 * M_PI * CENTRE / rate)),
      smoother(rate, SMOOTHING_CUTOFF, 0.7071),
      periodEnd(samplesPerBit) {
    // A fourth-order Butterworth low-pass as two sections.
    const double q[2] = {0.5412, 1.3066};
    for (int k = 0; k < 2; ++k) baseband[k] = LowPassBiquadOf<DoublePair>(rate, BASEBAND_CUTOFF, q[k]);
}

void FskDemodulator::prepare(const float* samples, uint32_t count) {
    // The state in locals for the loop, so that it stays in registers rather than
    // going through memory beside the outputs at every sample.
    LowPassBiquadOf<DoublePair> first = baseband[0], second = baseband[1];
    LowPassBiquad smoothing = smoother;
    double re0 = oscRe, im0 = oscIm, previousRe = lastRe, previousIm = lastIm;
    for (uint32_t k = 0; k < count; ++k) {
        float sample = samples[k];
        DoublePair mixed = {sample * re0, sample * im0};
        DoublePair z = second.filter(first.filter(mixed));
        double re = z[0], im = z[1];
        double rotatedRe = re0 * stepRe - im0 * stepIm;
        im0 = re0 * stepIm + im0 * stepRe;
        re0 = rotatedRe;
        if ((sampleIndex + k) % RENORMALISE_EVERY == 0) {
            double norm = std::sqrt(re0 * re0 + im0 * im0);
            re0 /= norm;
            im0 /= norm;
        }
        // z[n]·conj(z[n-1]): its angle is the phase step.
        double crossRe = re * previousRe + im * previousIm;
        double crossIm = im * previousRe - re * previousIm;
        previousRe = re;
        previousIm = im;
        // Below the floor the filters only ring down after the signal stopped (their
        // state decays for ever without reaching 0); that ringing is no tone.
        bool silent = crossRe * crossRe + crossIm * crossIm < SILENCE_FLOOR;
        double frequency = silent ? 0 : phaseAngle(crossIm, crossRe) * hzPerRadian;
        frequency = std::min(std::max(frequency, -CLAMP), CLAMP);
        preparedFrequency[k] = frequency;
        preparedSmoothed[k] = smoothing.filter(frequency);
        preparedPower[k] = re * re + im * im;
    }
    baseband[0] = first;
    baseband[1] = second;
    smoother = smoothing;
    oscRe = re0;
    oscIm = im0;
    lastRe = previousRe;
    lastIm = previousIm;
}

bool FskDemodulator::receivePrepared(uint32_t k, FskCharacter& character) {
    double smoothed = preparedSmoothed[k];
    double power = preparedPower[k];
    trackMark(preparedFrequency[k], power);
    bool done = receive(smoothed, power, character);
    lastSmoothed = smoothed;
    ++sampleIndex;
    return done;
}

void FskDemodulator::trackMark(double frequency, double power) {
    periodSum += frequency;
    periodPower += power;
    ++periodCount;
    if (double(sampleIndex + 1) < periodEnd) return;
    double mean = periodSum / periodCount;
    double meanPower = periodPower / periodCount;
    bellMark.period(periodEnd - samplesPerBit, periodEnd, mean, meanPower);
    v23Mark.period(periodEnd - samplesPerBit, periodEnd, mean, meanPower);
    periodSum = 0;
    periodPower = 0;
    periodCount = 0;
    periodEnd += samplesPerBit;
}

bool FskDemodulator::receive(double smoothed, double power, FskCharacter& character) {
    bool done = receiving && sampleBit(smoothed, power, character);
    // A stop bit can be followed at once by the next start bit, so the edge is
    // looked for in the same sample that ended a character.
    if (!receiving && lastSmoothed <= 0 && smoothed > 0) beginCharacter(smoothed);
    return done;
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

uint64_t FskDemodulator::firstSampleAt(double bits) const {
    // The first sample whose position, (sample - edge) / samplesPerBit, reaches
    // bits. The inverse names it unless it falls within rounding of a sample;
    // there the position itself decides (it grows with the sample).
    double at = edge + bits * samplesPerBit;  // > 0
    uint64_t sample = uint64_t(at);
    if (double(sample) < at) ++sample;
    if (double(sample) - at > 1e-6 && at - double(sample - 1) > 1e-6) return sample;
    auto reaches = [&](uint64_t s) { return (double(s) - edge) / samplesPerBit >= bits; };
    while (sample > 0 && reaches(sample - 1)) --sample;
    while (!reaches(sample)) ++sample;
    return sample;
}

void FskDemodulator::timeBit() {
    // Each bit is summed over its middle half and decided after it; the stop bit
    // after its second quarter already, so that a start bit straight after it is
    // not missed.
    windowFrom = firstSampleAt(bitsDone + 0.25);
    windowTo = firstSampleAt(bitsDone + 0.75);
    decideAt = bitsDone == 9 ? firstSampleAt(9.5) : windowTo;
}

bool FskDemodulator::sampleBit(double smoothed, double power, FskCharacter& character) {
    if (sampleIndex >= windowFrom && sampleIndex < windowTo) {
        bitSum[bitsDone] += smoothed;
        if (bitsDone == 0) {
            ++bitCount;
            startBitPower += power;
        }
    }
    if (sampleIndex < decideAt) return false;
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
