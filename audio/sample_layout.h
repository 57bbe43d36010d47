#pragma once
// What a "fmt " body says about its samples: rate, frame and buffer size, and how
// the first channel's sample becomes a signed byte.
#include <cstdint>

#include "audio/wav_reader.h"

// WAV_OK with the layout filled in; WAV_BAD_FMT when the numbers cannot be used
// (fewer than 16 bytes, a sample rate of 0, a byte rate beyond any real format,
// a frame too small for its sample or larger than 65535 bytes);
// WAV_UNSUPPORTED when no conversion exists for the encoding.
int describeSamples(const uint8_t* format, uint32_t size, SampleLayout& layout);
