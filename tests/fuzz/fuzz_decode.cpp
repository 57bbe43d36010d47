// The whole zerbafon-decode path on one file: reader, streaming, conversion,
// detector, classifier, press grouping and both detailed reports; then the same
// file through the q24 detector and its JSON report, and through the caller-ID
// path (floats, FSK receiver, q24 presses, DTMF parser) and both of its reports.
#include <cstdint>
#include <cstdio>

#include "decode/file_decoder.h"
#include "tests/fuzz/fuzz_file.h"
#include "tests/fuzz/fuzz_reports.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FileDecoder decoder;
    const char* path = writeFuzzFile(data, size);
    if (!path || decoder.open(path) != WAV_OK) return 0;
    reportEverything(decoder, path, false);
    if (decoder.open(path, InputKind(), DETECTOR_Q24) != WAV_OK) return 0;
    reportPresses(decoder, path);
    if (decoder.open(path, InputKind(), DETECTOR_Q24) != WAV_OK) return 0;
    reportCallerId(decoder, path);
    return 0;
}
