#pragma once
// Device bytes to samples, one per frame (the first channel only): signed 8-bit
// samples for the window's pipeline, and floats at the file's own resolution for
// detectors that need more than 8 bits (a tone at -45 dBFS is smaller than one
// 8-bit step).
#include <cstdint>

#include "audio/sample_layout.h"

// Converts every whole frame of the bytes into out (length / frameSize samples); returns the count.
uint32_t convertFrames(const SampleLayout& layout, const uint8_t* bytes, uint32_t length, int8_t* out);

// Every whole frame's first-channel sample as a float in [-1, 1), at the file's own resolution.
// 8-bit PCM: (byte - 128) / 128; other integer PCM: the sample's whole container
// (all its bytes, little-endian, two's complement) / 2^(8·bytes - 1), so a 12-bit
// sample left-justified in 16 bits reads as 16 bits; A-law and µ-law: the G.711
// 16-bit expansion / 32768; float: the value, NaN as 0, clamped to [-1, 1). A
// 32-bit integer keeps 24 bits of it (a float's mantissa), rounded, and full
// scale positive is the largest float below 1.
uint32_t convertFramesToFloat(const SampleLayout& layout, const uint8_t* bytes, uint32_t length, float* out);

// The implementations convertFramesToFloat chooses from, once, best first: the
// first the processor can run. All give the same floats; the tests run each one
// that the processor has.
struct FloatConversion {
    const char* name;
    bool (*available)();
    uint32_t (*convert)(const SampleLayout& layout, const uint8_t* bytes, uint32_t length, float* out);
};
enum { FLOAT_CONVERSION_COUNT = 2 };
extern const FloatConversion FloatConversions[FLOAT_CONVERSION_COUNT];

// A recorded 16-bit sample keeps bits 4 to 11: recordings are 16 times louder than
// files, and what is louder still wraps instead of clipping.
inline int8_t recordedSample(int16_t value) { return int8_t(value >> 4); }
