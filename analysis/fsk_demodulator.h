#pragma once
// FskDemodulator: 1200-baud FSK caller ID (Bell 202 and V.23 alike) to
// asynchronous characters, at any sample rate of 6 kHz and above.
//
// Both modulations sit symmetrically about 1700 Hz (Bell 202: mark 1200 Hz,
// space 2200 Hz; V.23: 1300 and 2100 Hz), so one receiver reads both:
//  1. the samples are mixed down by 1700 Hz and low-passed at 1000 Hz (fourth-
//     order Butterworth, complex), which keeps both tone pairs and removes the
//     mirror images at 2900 Hz and beyond; from 16 kHz up the mixed samples are
//     decimated to between 8 and 16 kHz first (fsk_front_end.h), and all that
//     follows runs at that rate;
//  2. the frequency is the phase step between successive baseband samples
//     (the angle of z[n]·conj(z[n-1]), phase_angle.h), in Hz from 1700: about -500 or -400 for
//     mark, +500 or +400 for space; it does not depend on the level;
//  3. it is clamped to ±1500 Hz (a noise click is one sample of up to half the
//     rate) and smoothed at 1000 Hz, second order;
//  4. a character (start bit 0, eight data bits least significant first, stop
//     bit 1) begins where the smoothed frequency crosses from mark to space;
//     each bit is the sign of its mean over the middle half of its period
//     (the stop bit: its second quarter), timed from that crossing. A start bit
//     whose mean there is not at least +150 Hz is no start.
// Alongside, the frequency and the power are averaged over consecutive bit
// periods on a grid of their own, and each period goes to two FskMarkRun
// judges, one with a window centred on Bell 202's mark (-500 Hz), one on
// V.23's (-400 Hz). The run of mostly mark periods that ends right before a
// character's start bit is the character's mark signal (where both judges have
// one, the longer run's mean frequency picks the judge nearer it); its length,
// mean frequency and steadiness tell the caller whether a message begins and
// which modulation carries it. Silence (frequency 0) and noise are not mark,
// and a start bit far weaker than the mark before it (noise in a dropout) gives
// its character no mark.
//
// Limits, measured with the project's modulator: -3 to -40 dBFS per tone read
// alike (a baseband below about -150 dBFS counts as silence); in white Gaussian
// noise over the whole band of an 8 kHz file no character was wrong in 40,000
// at 15 dB SNR; in 10,000 per step the first was lost at 9 dB (Bell 202) and
// 10 dB (V.23) (bench/clip_bench.py). Below 6 kHz the Bell 202 space tone
// nears half the rate. A mark more than 50 Hz off its nominal frequency lies
// nearer the other modulation's.
#include <cstdint>

#include "analysis/fsk_front_end.h"
#include "analysis/fsk_mark_run.h"

struct FskCharacter {
    uint8_t value = 0;
    bool framed = false;       // the stop bit was mark
    double start = 0;          // the start bit's leading edge, in samples from the first (at the receiver's rate)
    double end = 0;            // the stop bit's end
    uint32_t markBits = 0;     // bit periods of mark tone in the run right before the start bit
    uint32_t markBitsSinceCharacter = 0;  // of them, those after the character before
    double markStart = 0;      // where that run began, in samples
    double markFrequency = 0;  // its mean, in Hz from 1700 (negative)
    double markPowerVariation = 0;  // FskMarkRun::powerVariation
};

class FskDemodulator {
public:
    static constexpr double BAUD = 1200;

    // The front end's loops are the best build the processor runs, unless one is named.
    explicit FskDemodulator(uint32_t sampleRate, const FskFrontEndImplementation& frontEnd = bestFskFrontEnd());
    // The next sample (full scale ±1); true when it completed a character.
    bool feed(float sample, FskCharacter& character) {
        uint32_t k = 0;
        return receivePrepared(k, prepare(&sample, 1), UINT64_MAX, character);
    }
    // The same in two halves, for blocks: steps 1 to 3 above (the filters and the
    // frequency, which nothing received changes) for up to PREPARED samples at
    // once, in tight loops, giving count samples at the receiver's rate (fewer
    // where the front end decimates); then step 4 for each of them in turn, k
    // from 0 to count - 1, before the next prepare. receivePrepared takes samples
    // from k on and stops after the one that completes a character (true), or
    // that brings samplesFed() to stop, or at count (k is then the next to take).
    // Every count and position from here on is in samples at the receiver's rate.
    static constexpr uint32_t PREPARED = FskPrepared::BLOCK;
    uint32_t prepare(const float* samples, uint32_t count) {
        return frontEnd->prepare(frontEndState, samples, count, prepared);
    }
    bool receivePrepared(uint32_t& k, uint32_t count, uint64_t stop, FskCharacter& character);
    uint64_t samplesFed() const { return sampleIndex; }
    // A position's time in the input, in seconds.
    double seconds(double position) const { return position / rate - frontEndState.latency; }
    double bitLength() const { return samplesPerBit; }
    // Where the mark tone heard up to now began (samples); the present when there is none.
    double markBegin() const;

private:
    void endPeriod(double sum, double power, uint32_t count);
    void beginCharacter(double smoothed);
    bool decideBit(FskCharacter& character);
    uint64_t firstSampleAt(double bits) const;
    void timeBit();

    const FskFrontEndImplementation* frontEnd;
    FskFrontEndState frontEndState;
    FskPrepared prepared;
    double rate;  // the receiver's, after the front end
    double samplesPerBit;
    double lastSmoothed = 0;
    uint64_t sampleIndex = 0;

    // The mark grid.
    double periodEnd;
    uint64_t periodLast;  // the sample that ends the period: the first whose end reaches periodEnd
    double periodSum = 0;
    double periodPower = 0;  // of |z|², the baseband's power
    uint32_t periodCount = 0;
    FskMarkRun bellMark{-500}, v23Mark{-400};

    // The character being received.
    bool receiving = false;
    double edge = 0;
    int bitsDone = 0;      // bits of the character decided so far
    // The samples of the next bit's middle half, [windowFrom, windowTo), and the one that decides it.
    uint64_t windowFrom = 0, windowTo = 0, decideAt = 0;
    uint32_t bitCount = 0;  // samples summed of the start bit
    double startBitPower = 0;  // their power, summed
    double markPower = 0;      // the mean power of the character's mark run
    double bitSum[10];
    FskCharacter pending;
};
