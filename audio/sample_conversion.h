#pragma once
// Device bytes to signed 8-bit samples, one per frame (the first channel only).
#include <cstdint>

#include "audio/sample_layout.h"

// Converts every whole frame of the bytes into out (length / frameSize samples); returns the count.
uint32_t convertFrames(const SampleLayout& layout, const uint8_t* bytes, uint32_t length, int8_t* out);

// A recorded 16-bit sample keeps bits 4 to 11: recordings are 16 times louder than
// files, and what is louder still wraps instead of clipping.
inline int8_t recordedSample(int16_t value) { return int8_t(value >> 4); }
