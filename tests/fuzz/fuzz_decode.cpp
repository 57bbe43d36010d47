// The whole zerbafon-decode path on one file: reader, streaming, conversion,
// detector, classifier, press grouping and both detailed reports; then the same
// file through the q24 detector and its JSON report, and through the caller-ID
// path (floats, FSK receiver, q24 presses, DTMF parser) and both of its reports.
#include <cstdint>
#include <cstdio>

#include "library/input_decoders.h"
#include "tests/fuzz/fuzz_file.h"
#include "tests/fuzz/fuzz_reports.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GridInput grid;
    static Q24Input q24;
    static ClipInput clip;
    const char* path = writeFuzzFile(data, size);
    if (!path || grid.open(path) != WAV_OK) return 0;
    reportEverything(grid, path, false);
    if (q24.open(path) != WAV_OK) return 0;
    reportPresses(q24, path);
    if (clip.open(path) != WAV_OK) return 0;
    reportCallerId(clip, path);
    return 0;
}
