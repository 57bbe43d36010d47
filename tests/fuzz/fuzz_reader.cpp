// The RIFF layer, the WAV reader and both conversions on any bytes, streamed the way
// the player streams a file: buffer by buffer until the data or the file ends.
#include <cstdint>
#include <vector>

#include "audio/sample_conversion.h"
#include "audio/wav_reader.h"
#include "tests/fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = writeFuzzFile(data, size);
    if (!path) return 0;
    WavFile wav;
    if (openWavFile(path, wav) != WAV_OK) return 0;
    std::vector<uint8_t> buffer(wav.layout.bufferSize);
    std::vector<int8_t> samples(wav.layout.bufferSize);
    std::vector<float> fullSamples(wav.layout.bufferSize);
    uint32_t remaining = wav.dataSize;
    // A buffer of 0 bytes ends the stream at once, as it does in the player.
    while (remaining > 0 && !buffer.empty()) {
        int32_t want = int32_t(remaining < buffer.size() ? remaining : buffer.size());
        int32_t got = wav.file.read(buffer.data(), want);
        if (got <= 0) break;
        convertFrames(wav.layout, buffer.data(), uint32_t(got), samples.data());
        convertFramesToFloat(wav.layout, buffer.data(), uint32_t(got), fullSamples.data());
        if (got < want) break;
        remaining -= uint32_t(got);
    }
    closeWavFile(wav);
    return 0;
}
