#pragma once
// What a "fmt " body says about its samples: rate, frame and buffer size, and how
// the first channel's sample becomes a signed byte.
#include <cstdint>

#include "audio/wav_reader.h"

// WAV_OK with the layout filled in; WAV_BAD_FMT when the numbers cannot be used
// (fewer than 16 bytes, a sample rate of 0, a byte rate beyond any real format,
// a frame too small for its sample);
// WAV_UNSUPPORTED when no conversion exists for the encoding.
int describeSamples(const uint8_t* format, uint32_t size, SampleLayout& layout);

// Headerless samples: the layout a WAV file of this encoding ("u8", "s8", "s16le",
// "s16be", "mulaw", "alaw", "f32le"), rate and channel count would have, so that
// they convert as that file's samples do. WAV_UNSUPPORTED for another name,
// WAV_BAD_FMT for a rate or channel count of 0 or a byte rate beyond any real format.
int describeRawSamples(const char* encoding, uint32_t rate, uint32_t channels, SampleLayout& layout);
