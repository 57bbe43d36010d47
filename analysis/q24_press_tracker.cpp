/*
 * Sorts frames into a current run and a rival run, and reports the current one when it ends as a
 * press. A frame's key is placed first, then the current run is checked for expiry, and only then
 * does the frame index that gaps are measured on advance.
 */
#include "analysis/q24_press_tracker.h"

void Q24PressTracker::start(Run& run, char key, const Q24FrameScore& score) const {
    run.key = key;
    run.first = next;
    run.last = next;
    run.count = 1;
    run.bridgesLoss = false;
    run.total = score;
}

// The next frame is the run's key: a silent frame since its last one was bridged.
void Q24PressTracker::extend(Run& run, const Q24FrameScore& score) const {
    // Both sides are one past an index: with run.last 10, silent frame 12 gives 13 > 11, while
    // silent frame 10 gives 11 and does not count.
    if (lastSilent > run.last + 1) run.bridgesLoss = true;
    run.last = next;
    ++run.count;
    run.total.add(score);
}

bool Q24PressTracker::frame(char key, const Q24FrameScore& score, Q24FrameRun& ended, bool silent) {
    bool endedHere = false;
    bool pressed = isPress(current);
    if (key != 0 && key == current.key) {
        extend(current, score);
        // The rival starts over, so its frames are always newer than current's when it takes over.
        other.key = 0;
    } else if (key != 0 && !pressed) {
        start(current, key, score);
    } else if (key != 0) {
        if (key == other.key && next - other.last <= MAX_DROPOUT) {
            extend(other, score);
        } else {
            start(other, key, score);
        }
        if (isPress(other)) {
            ended = ending(current);
            endedHere = true;
            current = other;
            other.key = 0;
        }
    }
    // With current.last 10 this first holds at frame 17, the seventh without the key.
    if (!endedHere && current.key != 0 && next - current.last > MAX_DROPOUT) {
        if (pressed) {
            ended = ending(current);
            endedHere = true;
        }
        // A run of another key that was under way goes on in its place.
        current = other;
        other.key = 0;
    }
    if (silent) lastSilent = next + 1;
    ++next;
    return endedHere;
}

bool Q24PressTracker::finish(Q24FrameRun& ended) {
    bool open = isPress(current);
    if (open) ended = ending(current);
    current.key = 0;
    other.key = 0;
    return open;
}

void Q24PressTracker::reset() { *this = Q24PressTracker(); }
