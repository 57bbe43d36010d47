// The whole zerbafon-decode path on one file: reader, streaming, conversion,
// detector, classifier, press grouping and both detailed reports.
#include <cstdint>
#include <cstdio>

#include "decode/file_decoder.h"
#include "decode/report.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FileDecoder decoder;
    static bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    const char* path = writeFuzzFile(data, size);
    if (!path || decoder.open(path) != WAV_OK) return 0;
    Report blocks(FORMAT_BLOCKS, false);
    Report json(FORMAT_JSON, false);
    blocks.beginFile(path, decoder.blockTiming());
    json.beginFile(path, decoder.blockTiming());
    decoder.decodeRest([&](const BlockResult& block) {
        blocks.block(block);
        json.block(block);
    });
    blocks.endFile();
    json.endFile();
    decoder.close();
    return 0;
}
