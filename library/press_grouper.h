#pragma once
// PressGrouper: blocks to key presses. Consecutive blocks with the same key are
// one press; a block without a key, or with another key, ends it.
#include <cstdint>

struct Press {
    char key = 0;
    uint64_t firstBlock = 0;
    uint64_t blockCount = 0;
};

class PressGrouper {
public:
    // Takes the next block's key (0 for none). True when that ended a press, given in ended.
    bool add(char key, Press& ended);
    // At the end of the blocks: true with the press still running, if any.
    bool finish(Press& ended);

private:
    Press current;
    uint64_t nextBlock = 0;
};
