// long_wav: writes a long WAV file of DTMF keys in light noise, streamed segment by
// segment so that an hour never sits in memory.
//
//   long_wav OUT.wav SECONDS RATE BITS CHANNELS
//
// Each segment is 100 ms of silence and 100 ms of the next key of "123456789*0#",
// made and converted by the tone generator; its canonical 44-byte header is
// written once with the total sizes and dropped from every segment.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/tone_generator.h"

static const size_t HEADER = 44;

static void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
}

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fputs("usage: long_wav OUT.wav SECONDS RATE BITS CHANNELS\n", stderr);
        return 2;
    }
    unsigned long seconds = std::strtoul(argv[2], nullptr, 10);
    WavLayout layout;
    layout.sampleRate = uint32_t(std::strtoul(argv[3], nullptr, 10));
    layout.bitsPerSample = uint16_t(std::strtoul(argv[4], nullptr, 10));
    layout.channels = uint16_t(std::strtoul(argv[5], nullptr, 10));
    size_t half = layout.sampleRate / 10;  // 100 ms
    if (half % 2) ++half;                  // an even segment never needs a pad byte
    size_t segments = seconds * layout.sampleRate / (2 * half);
    uint64_t dataBytes = uint64_t(segments) * 2 * half * layout.channels * (layout.bitsPerSample / 8);
    if (dataBytes > 0xFFFFFFF0u) {
        std::fputs("long_wav: more data than a RIFF file holds\n", stderr);
        return 2;
    }

    FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::fprintf(stderr, "long_wav: cannot write %s\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> header = wavFileBytes(Signal(layout.sampleRate), layout);
    put32(header, 4, uint32_t(4 + 8 + 16 + 8 + dataBytes));
    put32(header, 40, uint32_t(dataBytes));
    bool written = std::fwrite(header.data(), 1, HEADER, out) == HEADER;
    static const char KEYS[] = "123456789*0#";
    for (size_t s = 0; s < segments && written; ++s) {
        Signal segment(layout.sampleRate);
        segment.appendSilence(half);
        segment.appendKey(KEYS[s % 12], half, 50);
        segment.addNoise(6, uint32_t(s + 1));
        std::vector<uint8_t> bytes = wavFileBytes(segment, layout);
        written = std::fwrite(bytes.data() + HEADER, 1, bytes.size() - HEADER, out) == bytes.size() - HEADER;
    }
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "long_wav: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
