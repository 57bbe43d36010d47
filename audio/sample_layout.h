#pragma once
// What a "fmt " body says about its samples: rate, frame and buffer size, and how
// the first channel's sample becomes a signed byte.
#include <cstdint>

// How the first byte-wide sample of a frame is formed (see sample_conversion.h).
enum SampleEncoding {
    ENCODING_UNSIGNED_8,  // 8-bit PCM: byte - 128
    ENCODING_SIGNED_MSB,  // other integer PCM: the most significant byte of the first channel
    ENCODING_ALAW,        // G.711 A-law
    ENCODING_MULAW,       // G.711 µ-law
    ENCODING_FLOAT_32,    // IEEE float: floor(v·128), clamped
};

// What the player and the decoder need of the "fmt " chunk.
struct SampleLayout {
    uint32_t sampleRate = 0;
    uint32_t frameSize = 0;   // nAvgBytesPerSec / nSamplesPerSec
    // A twentieth of a second, down to a multiple of 4 and of the frame size; at
    // least one such multiple, however low the rate.
    uint32_t bufferSize = 0;
    SampleEncoding encoding = ENCODING_UNSIGNED_8;
    uint32_t msbOffset = 0;   // for ENCODING_SIGNED_MSB: the byte of the frame that is the sample
    uint32_t sampleWidth = 0; // bytes of one channel's sample
};

// WAV_OK (source_results.h) with the layout filled in; WAV_BAD_FMT when the numbers cannot be used
// (fewer than 16 bytes, a sample rate of 0, a byte rate beyond any real format,
// a frame too small for its sample or larger than 65535 bytes);
// WAV_UNSUPPORTED when no conversion exists for the encoding.
int describeSamples(const uint8_t* format, uint32_t size, SampleLayout& layout);

// Headerless samples: the layout a WAV file of this encoding ("u8", "s8", "s16le",
// "s16be", "mulaw", "alaw", "f32le"), rate and channel count would have, so that
// they convert as that file's samples do. WAV_UNSUPPORTED for another name,
// WAV_BAD_FMT for a rate or channel count of 0 or beyond rawSampleLimits.
int describeRawSamples(const char* encoding, uint32_t rate, uint32_t channels, SampleLayout& layout);

// What headerless samples of an encoding can be read with, as a format record
// bounds a WAV file's: at most maxChannels channels (a frame of at most 65535
// bytes) and, with that many channels, a rate of at most maxRate (a byte rate
// within the reader's bound). False for an unknown encoding.
bool rawSampleLimits(const char* encoding, uint32_t channels, uint32_t& maxChannels, uint32_t& maxRate);
