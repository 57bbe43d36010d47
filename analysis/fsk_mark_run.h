#pragma once
// FskMarkRun: the mark signal before a caller-ID message, judged bit period by
// bit period against a window centred on one modulation's mark tone.
//
// A period whose mean frequency (Hz from 1700) lies within HALF_WIDTH of the
// centre is mark. A run begins with a mark period and takes in what follows as
// long as nearly all of it is mark: a stretch of up to MAX_LOSS periods that
// are not is bridged once mark resumes, and the run ends at its last mark
// period when the stretch grows longer, or when fewer than MOST of its periods
// would be mark. LOSS_PERIODS or more periods in a row whose power has fallen
// below LOSS_POWER times the run's mean mark (a lost frame, a dropout) count in
// neither share, so a 20 ms loss is bridged while isolated noisy periods are
// tolerated only as the exception: alternating bits (the channel seizure) never
// make a run, and neither do the two tones of a DTMF key, whose beat moves a
// third of the periods out of the window. A run that a clean mark makes is its
// whole periods of mark tone. The run that ended last is kept until a new one
// begins, so the start bit after it can still be given its mark. A run may go
// on through a character that noise made of a glitch in it (a few mostly mark
// periods); so that the real first character after it can be told from the
// next one in a message, the run also counts its mark periods since the last
// character received.
#include <cstdint>

class FskMarkRun {
public:
    static constexpr double HALF_WIDTH = 200;  // Hz: both marks sit 400 to 500 Hz below the centre
    static constexpr uint32_t MAX_LOSS = 30;   // periods: 25 ms
    static constexpr double MOST = 0.9;
    static constexpr double LOSS_POWER = 0.25;  // -6 dB
    static constexpr uint32_t LOSS_PERIODS = 4;  // weak periods in a row that make a loss

    explicit FskMarkRun(double centre) : middle(centre) {}
    // The next bit period, from start to end (samples), its mean frequency and
    // its mean power.
    void period(double start, double end, double mean, double power);
    // A character was received: marksSinceCharacter counts from here.
    void characterReceived() { marksBefore = marks; }
    uint32_t marksSinceCharacter() const { return marks - marksBefore; }

    // The periods of mark in the run, their mean frequency, where the run began
    // and where its last mark period ended (samples).
    uint32_t markBits() const { return marks; }
    double meanFrequency() const { return marks ? sum / marks : 0; }
    double meanPower() const { return marks ? markPower / marks : 0; }
    // The RMS variation of the mark periods' powers, over their mean: about 0.1
    // for a mark at 15 dB SNR and 0.35 at 6 dB; voiced speech, whose pitch
    // pulses come and go within a few periods, gives 0.7 and more.
    double powerVariation() const;
    double start() const { return runStart; }
    double lastMarkEnd() const { return markEnd; }
    // A run is under way: it has not ended, though it may be in a bridged stretch.
    bool open() const { return underWay; }
    double centre() const { return middle; }

private:
    double middle;  // Hz from 1700
    bool underWay = false;
    uint32_t marks = 0;
    uint32_t marksBefore = 0;  // at the last character received
    uint32_t bad = 0;        // periods neither mark nor lost, up to the last mark
    uint32_t stretch = 0;    // periods since the last mark
    uint32_t stretchBad = 0;  // of them not lost
    uint32_t weakRun = 0;     // weak periods in a row
    uint32_t weakBad = 0;     // of them counted in stretchBad
    double sum = 0, markPower = 0, powerSquares = 0;
    double runStart = 0, markEnd = 0;
};
