#include "fuzz_reports.h"

#include <cstdio>

#include "decode/report.h"

void reportEverything(FileDecoder& decoder, const char* name, bool live) {
    static bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    Report blocks(FORMAT_BLOCKS, false);
    Report json(FORMAT_JSON, false);
    blocks.beginFile(name, decoder.blockTiming(), live);
    json.beginFile(name, decoder.blockTiming(), live);
    decoder.decodeRest([&](const BlockResult& block) {
        blocks.block(block);
        json.block(block);
    });
    blocks.endFile();
    json.endFile();
    decoder.close();
}
