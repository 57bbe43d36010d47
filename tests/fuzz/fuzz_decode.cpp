// The whole zerbafon-decode path on one file: reader, streaming, conversion,
// detector, classifier, press grouping and both detailed reports.
#include <cstdint>
#include <cstdio>

#include "decode/file_decoder.h"
#include "fuzz_file.h"
#include "fuzz_reports.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FileDecoder decoder;
    const char* path = writeFuzzFile(data, size);
    if (!path || decoder.open(path) != WAV_OK) return 0;
    reportEverything(decoder, path, false);
    return 0;
}
