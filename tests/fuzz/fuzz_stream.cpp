// The inputs read forward, on any bytes as standard input: bytes that begin with
// "RIFF" as a WAV stream (read without a seek); any others as headerless samples,
// whose first byte chooses the encoding, rate and channel count. Either goes through
// the whole zerbafon-decode path: pieces, conversion, detector, both reports.
#include <cstdint>
#include <cstdio>

#include "library/input_decoders.h"
#include "tests/fuzz/fuzz_file.h"
#include "tests/fuzz/fuzz_reports.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GridInput decoder;
    if (size == 0) return 0;
    static const char* const encodings[] = {"u8", "s8", "s16le", "s16be", "mulaw", "alaw", "f32le"};
    bool wav = size >= 4 && data[0] == 'R' && data[1] == 'I' && data[2] == 'F' && data[3] == 'F';
    uint8_t choice = data[0];
    const char* path = wav ? writeFuzzFile(data, size) : writeFuzzFile(data + 1, size - 1);
    if (!path || !std::freopen(path, "rb", stdin)) return 0;
    InputKind kind;
    kind.raw = !wav;
    kind.encoding = encodings[(choice >> 1) % 7];
    kind.rate = (choice & 0x80) ? 44100 : 8000;
    kind.channels = 1 + ((choice >> 4) & 3);
    if (decoder.open("-", kind) != WAV_OK) return 0;
    reportEverything(decoder, "-", true);
    return 0;
}
