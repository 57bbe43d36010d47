#pragma once
// The WAV reader: finds the "WAVE" form, copies the "fmt " chunk body into a heap
// block (handed to the sound output unchanged), derives frame and buffer size and
// the sample encoding, and leaves the file at the first byte of the "data" chunk.
#include <cstdint>

#include "audio/path.h"
#include "audio/riff_file.h"
#include "audio/sample_layout.h"

enum WavResult {
    WAV_OK = 0,
    WAV_CANNOT_OPEN = -1,        // "Cannot open WAV file"
    WAV_NO_RIFF = -2,            // "Cannot find RIFF chunk"
    WAV_NO_FMT = -3,             // "Cannot find fmt chunk"
    WAV_BAD_FMT = -4,            // "Cannot read fmt chunk": short, unreadable, or unusable numbers
    WAV_NO_DATA = -5,            // "Cannot find data chunk"
    WAV_UNSUPPORTED = -8,        // "Unsupported sample format"
};

struct WavFile {
    RiffFile file;
    uint8_t* format = nullptr;  // the "fmt " body, formatSize bytes (WAVEFORMATEX layout)
    uint32_t formatSize = 0;
    uint32_t dataSize = 0;      // the "data" chunk's size in bytes
    uint32_t dataOffset = 0;    // where the data start in the file
    SampleLayout layout;
};

// Returns WAV_OK with the file standing at the data, or a negative WavResult with
// everything released (no handle open, no format block). The structure is checked
// first (-1 to -5, with -4 also for unusable numbers of a convertible format);
// WAV_UNSUPPORTED only once the "data" chunk has been found.
int openWavFile(const PathChar* path, WavFile& wav);
// Releases the format block and closes the file.
void closeWavFile(WavFile& wav);
