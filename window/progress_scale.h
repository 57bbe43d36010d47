#pragma once
// The file's frames on the progress bar, whose range and position are ints.
//
// A file holds up to 0xFFFFFFFF frames (4 GiB of 8-bit mono), twice what the bar
// can count. Range and position are the frames shifted right by the same amount,
// the least that brings the total to INT_MAX or below (0 up to 2^31 - 1 frames, 1
// beyond), so the bar runs from empty to full for any length. Each step is taken
// from the running count of frames rather than from the block alone, so the
// bits that a shift drops from one block are not lost, and the position ends
// exactly at the range. Portable: no platform header.
#include <cstdint>

class ProgressScale {
public:
    // A file of totalFrames starts; the count of frames shown goes back to 0.
    void start(uint64_t totalFrames) {
        shift = 0;
        while ((totalFrames >> shift) > uint64_t(INT32_MAX)) ++shift;
        range_ = int32_t(totalFrames >> shift);
        shown = 0;
    }
    int32_t range() const { return range_; }
    // The bar's step for the next count frames.
    int32_t step(uint64_t count) {
        uint64_t before = shown >> shift;
        shown += count;
        return int32_t((shown >> shift) - before);
    }

private:
    unsigned shift = 0;
    int32_t range_ = 0;
    uint64_t shown = 0;  // frames since the file started, recorded ones included
};
