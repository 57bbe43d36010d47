#include "analysis/fsk_mark_run.h"

#include <cmath>

void FskMarkRun::period(double start, double end, double mean, double power) {
    // A loss is a stretch of periods far weaker than the run's mark; a few weak
    // periods are the beat of two tones (a DTMF key), no loss.
    bool weak = underWay && power < LOSS_POWER * markPower / marks;
    weakRun = weak ? weakRun + 1 : 0;
    if (weakRun == LOSS_PERIODS) {
        // The weak periods before this one were lost too: take them out of the share.
        stretchBad -= weakBad < stretchBad ? weakBad : stretchBad;
        weakBad = 0;
    }
    bool lost = weakRun >= LOSS_PERIODS;
    bool mark = !lost && mean >= middle - HALF_WIDTH && mean <= middle + HALF_WIDTH;
    if (mark) {
        if (!underWay) {
            underWay = true;
            marks = marksBefore = bad = stretch = stretchBad = weakBad = 0;
            sum = markPower = powerSquares = 0;
            runStart = start;
        }
        bad += stretchBad;
        stretch = stretchBad = weakBad = 0;
        ++marks;
        sum += mean;
        markPower += power;
        powerSquares += power * power;
        markEnd = end;
        return;
    }
    if (!underWay) return;
    ++stretch;
    if (!lost) {
        ++stretchBad;
        if (weak) ++weakBad;
    }
    if (stretch > MAX_LOSS || double(marks) < MOST * double(marks + bad + stretchBad)) underWay = false;
}

double FskMarkRun::powerVariation() const {
    if (!marks || markPower <= 0) return 0;
    double mean = markPower / marks;
    double variance = powerSquares / marks - mean * mean;
    return variance > 0 ? std::sqrt(variance) / mean : 0;
}
