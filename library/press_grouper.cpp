/*
 * Merges equal neighbouring keys into one running press, handed out when it ends.
 */
#include "library/press_grouper.h"

bool PressGrouper::add(char key, Press& ended) {
    uint64_t block = nextBlock++;
    if (current.key && key == current.key) {
        ++current.blockCount;
        return false;
    }
    // Must precede the assignments below, which overwrite current.
    bool endedOne = finish(ended);
    if (key) {
        current.key = key;
        current.firstBlock = block;
        current.blockCount = 1;
    }
    return endedOne;
}

bool PressGrouper::finish(Press& ended) {
    if (!current.key) return false;
    ended = current;
    current = Press();
    return true;
}
