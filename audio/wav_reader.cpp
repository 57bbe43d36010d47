#include "audio/wav_reader.h"

#include <new>

#include "audio/sample_layout.h"

namespace {

int fail(WavFile& wav, int result) {
    closeWavFile(wav);
    return result;
}

const uint32_t RECORD_SIZE = 18;

// The sizes that streaming writers put in a header before they know the length
// (sox, ffmpeg): the chunk runs to the end of the file, as on a stream.
bool isOpenSize(uint32_t size) { return size == 0 || size == 0xFFFFFFFFu; }
uint32_t restOfFile(const WavFile& wav, const RiffChunk& chunk) {
    return chunk.dataOffset < wav.file.size() ? wav.file.size() - chunk.dataOffset : 0;
}

// The whole "fmt " body into a heap block of its size, and at least RECORD_SIZE:
// a shorter body (the 16 bytes of PCMWAVEFORMAT) is followed by zeros, so the
// output finds cbSize 0 in the block rather than reading past it.
int readFormat(WavFile& wav, const RiffChunk& chunk) {
    // A size beyond the end of the file cannot be read in full: refuse it before
    // allocating, so that a damaged header never asks for gigabytes.
    if (chunk.size > restOfFile(wav, chunk) || chunk.size > MAX_FORMAT_SIZE) return WAV_BAD_FMT;
    uint32_t blockSize = chunk.size < RECORD_SIZE ? RECORD_SIZE : chunk.size;
    wav.format = new (std::nothrow) uint8_t[blockSize]();
    if (!wav.format) return WAV_BAD_FMT;
    wav.formatSize = chunk.size;
    int32_t size = static_cast<int32_t>(chunk.size);
    if (wav.file.read(wav.format, size) != size) return WAV_BAD_FMT;
    return extraBytesFit(wav.format, chunk.size, chunk.size) ? WAV_OK : WAV_BAD_FMT;
}

}  // namespace

bool extraBytesFit(const uint8_t* format, uint32_t held, uint32_t chunkSize) {
    // The sound output reads a format record as WAVEFORMATEX: 18 bytes, the last
    // two (cbSize) the count of extra bytes that follow them.
    const uint32_t EXTRA_SIZE_OFFSET = 16;
    uint32_t low = held > EXTRA_SIZE_OFFSET ? format[EXTRA_SIZE_OFFSET] : 0;
    uint32_t high = held > EXTRA_SIZE_OFFSET + 1 ? format[EXTRA_SIZE_OFFSET + 1] : 0;
    uint32_t block = chunkSize < RECORD_SIZE ? RECORD_SIZE : chunkSize;
    return (low | high << 8) <= block - RECORD_SIZE;
}

int openWavFile(const PathChar* path, WavFile& wav) {
    wav.format = nullptr;
    wav.formatSize = 0;
    wav.dataSize = 0;
    wav.dataOffset = 0;
    wav.layout = SampleLayout();
    if (!wav.file.open(path)) return WAV_CANNOT_OPEN;

    RiffChunk riff;
    if (!wav.file.descendRiff(riff, fourCC('W', 'A', 'V', 'E'))) return fail(wav, WAV_NO_RIFF);
    if (isOpenSize(riff.size)) riff.size = restOfFile(wav, riff);
    RiffChunk fmt;
    if (!wav.file.descendChunk(fmt, riff, fourCC('f', 'm', 't', ' '))) return fail(wav, WAV_NO_FMT);
    int result = readFormat(wav, fmt);
    if (result != WAV_OK) return fail(wav, result);
    int described = describeSamples(wav.format, wav.formatSize, wav.layout);
    if (described == WAV_BAD_FMT) return fail(wav, described);
    wav.file.ascend(fmt);

    RiffChunk data;
    if (!wav.file.descendChunk(data, riff, fourCC('d', 'a', 't', 'a'))) return fail(wav, WAV_NO_DATA);
    // Only a file whose structure is whole is refused for its encoding.
    if (described != WAV_OK) return fail(wav, described);
    wav.dataSize = isOpenSize(data.size) ? restOfFile(wav, data) : data.size;
    wav.dataOffset = data.dataOffset;
    return WAV_OK;
}

void closeWavFile(WavFile& wav) {
    delete[] wav.format;
    wav.format = nullptr;
    wav.formatSize = 0;
    wav.file.close();
}
