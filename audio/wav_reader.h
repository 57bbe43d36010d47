#pragma once
// The WAV reader: finds the "WAVE" form, copies the "fmt " chunk body into a heap
// block (handed to the sound output unchanged), derives frame and buffer size and
// the sample encoding, and leaves the file at the first byte of the "data" chunk.
#include <cstdint>

#include "audio/path.h"
#include "audio/riff_file.h"
#include "audio/sample_layout.h"
#include "audio/source_results.h"


struct WavFile {
    RiffFile file;
    // The "fmt " body, formatSize bytes (WAVEFORMATEX layout), followed by zeros up
    // to 18 bytes when shorter; its cbSize never reaches beyond the block.
    uint8_t* format = nullptr;
    uint32_t formatSize = 0;
    uint32_t dataSize = 0;      // the "data" chunk's size in bytes; for 0 or 0xFFFFFFFF, the rest of the file
    uint32_t dataOffset = 0;    // where the data start in the file
    SampleLayout layout;
};

// A RIFF or "data" size of 0 or 0xFFFFFFFF, as streaming writers leave them, means
// "up to the end of the file" (as it means "up to the end" on a stream).
// Returns WAV_OK with the file standing at the data, or a negative SourceResult with
// everything released (no handle open, no format block). The structure is checked
// first (-1 to -5, with -4 also for a cbSize beyond the chunk and for unusable
// numbers of a convertible format);
// WAV_UNSUPPORTED only once the "data" chunk has been found.
int openWavFile(const PathChar* path, WavFile& wav);
// The largest format record there is: the 18 bytes of WAVEFORMATEX and as many
// extra bytes as its 16-bit cbSize can announce. In a file of gigabytes a larger
// "fmt " size is a lie, and must not decide how much memory is taken.
const uint32_t MAX_FORMAT_SIZE = 18 + 0xFFFF;
// Whether the extra bytes that a format record's cbSize announces lie within its
// chunk of chunkSize bytes, of which held are at format (a record shorter than
// 18 bytes reads as followed by zeros); announced beyond it, the sound output
// would read past the record.
bool extraBytesFit(const uint8_t* format, uint32_t held, uint32_t chunkSize);
// Releases the format block and closes the file.
void closeWavFile(WavFile& wav);
