#pragma once
// FskMarkRun: the mark signal before a caller-ID message, judged bit period by
// bit period against a window centred on one modulation's mark tone.
//
// A period whose mean frequency (Hz from 1700) lies within HALF_WIDTH of the
// centre is mark. A run begins with a mark period and takes in what follows as
// long as most of it is mark: a stretch of up to MAX_LOSS periods that are not
// (a noisy bit period, a lost 20 ms frame) is bridged once mark resumes, and
// the run ends at its last mark period when the stretch grows longer or when
// fewer than MOST of the run's periods would be mark. Alternating bits (the
// channel seizure) thus never make a run, and a run that a clean mark makes is
// its whole periods of mark tone. The run that ended last is kept until a new
// one begins, so the start bit after it can still be given its mark.
#include <cstdint>

class FskMarkRun {
public:
    static constexpr double HALF_WIDTH = 200;  // Hz: both marks sit 400 to 500 Hz below the centre
    static constexpr uint32_t MAX_LOSS = 30;   // periods: 25 ms
    static constexpr double MOST = 0.75;

    explicit FskMarkRun(double centre) : middle(centre) {}
    // The next bit period, from start to end (samples), and its mean frequency.
    void period(double start, double end, double mean);

    // The periods of mark in the run, their mean frequency, where the run began
    // and where its last mark period ended (samples).
    uint32_t markBits() const { return marks; }
    double meanFrequency() const { return marks ? sum / marks : 0; }
    double start() const { return runStart; }
    double lastMarkEnd() const { return markEnd; }
    // A run is under way: it has not ended, though it may be in a bridged stretch.
    bool open() const { return underWay; }
    double centre() const { return middle; }

private:
    double middle;  // Hz from 1700
    bool underWay = false;
    uint32_t marks = 0;
    uint32_t periods = 0;  // from the run's start to its last mark period
    uint32_t loss = 0;     // periods that are not mark since the last that was
    double sum = 0;
    double runStart = 0, markEnd = 0;
};
