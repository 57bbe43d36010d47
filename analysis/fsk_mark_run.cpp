#include "analysis/fsk_mark_run.h"

void FskMarkRun::period(double start, double end, double mean) {
    bool mark = mean >= middle - HALF_WIDTH && mean <= middle + HALF_WIDTH;
    if (mark) {
        if (!underWay) {
            underWay = true;
            marks = periods = loss = 0;
            sum = 0;
            runStart = start;
        }
        periods += loss + 1;
        loss = 0;
        ++marks;
        sum += mean;
        markEnd = end;
        return;
    }
    if (!underWay) return;
    ++loss;
    if (loss > MAX_LOSS || double(marks) < MOST * double(periods + loss)) underWay = false;
}
