#pragma once
// Signals for the q24 detector's tests, made by the tone generator, and a run of
// the detector over them.
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/q24_detector.h"
#include "tools/tone_generator.h"

// A sequence of keys: each tone toneMs long after a pause of pauseMs, and a
// pause at the end.
struct KeySequence {
    std::string keys;
    double toneMs = 60;
    double pauseMs = 60;
    KeyShape shape;
};

Signal keySignal(uint32_t rate, const KeySequence& sequence);

// A key's tones at these levels (dBFS per tone) and relative offsets.
KeyShape shapeAt(double lowDbfs, double highDbfs, double lowOffset = 0, double highOffset = 0);

// Samples as a 16-bit file carries them.
std::vector<float> as16Bit(const Signal& signal);

// Every press of the signal, in feeds of the given length.
std::vector<Q24Press> detectPresses(uint32_t rate, const std::vector<float>& samples, size_t feedLength = 400);

std::string keysOf(const std::vector<Q24Press>& presses);
