#include "analysis/q24_press_tracker.h"

void Q24PressTracker::start(Run& run, char key, const Q24FrameScore& score) const {
    run.key = key;
    run.first = next;
    run.last = next;
    run.count = 1;
    run.total = score;
}

bool Q24PressTracker::frame(char key, const Q24FrameScore& score, Q24FrameRun& ended) {
    bool endedHere = false;
    bool isPress = current.key != 0 && current.count >= MIN_FRAMES;
    if (key != 0 && key == current.key) {
        current.last = next;
        ++current.count;
        current.total.add(score);
        other.key = 0;
    } else if (key != 0 && !isPress) {
        start(current, key, score);
    } else if (key != 0) {
        if (key == other.key && next - other.last <= MAX_DROPOUT) {
            other.last = next;
            ++other.count;
            other.total.add(score);
        } else {
            start(other, key, score);
        }
        if (other.count >= MIN_FRAMES) {
            ended = ending(current);
            endedHere = true;
            current = other;
            other.key = 0;
        }
    }
    if (!endedHere && current.key != 0 && next - current.last > MAX_DROPOUT) {
        if (isPress) {
            ended = ending(current);
            endedHere = true;
        }
        // A run of another key that was under way goes on in its place.
        current = other;
        other.key = 0;
    }
    ++next;
    return endedHere;
}

bool Q24PressTracker::finish(Q24FrameRun& ended) {
    bool open = current.key != 0 && current.count >= MIN_FRAMES;
    if (open) ended = ending(current);
    current.key = 0;
    other.key = 0;
    return open;
}

void Q24PressTracker::reset() { *this = Q24PressTracker(); }
