/*
 * Drives an opened input to its end through the report writers, so that their formatting code runs
 * on whatever was decoded. Each function closes the input's reader at the end, which lets the
 * caller open the same object again.
 */
#include "tests/fuzz/fuzz_reports.h"

#include <cstdio>

#include "decode/clip_report.h"
#include "decode/report.h"

namespace {
void quieten() {
    // The static initializer redirects stdout on the first call only.
    static bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
}
}  // namespace

void reportEverything(GridInput& input, const char* name, bool live) {
    quieten();
    Report blocks(FORMAT_BLOCKS, false);
    Report json(FORMAT_JSON, false);
    blocks.beginFile(name, input.decoder.timing(), live);
    json.beginFile(name, input.decoder.timing(), live);
    // Both reports take the same blocks from a single pass, because the input can be decoded only
    // once per open.
    input.decodeRest([&](const BlockResult& block) {
        blocks.block(block);
        json.block(block);
    });
    blocks.endFile();
    json.endFile();
    input.reader.close();
}

void reportPresses(Q24Input& input, const char* name) {
    quieten();
    Report q24(FORMAT_JSON, false, DETECTOR_Q24);
    q24.beginFile(name, BlockTiming{input.reader.sampleRate(), 1}, false);
    input.decodeRest([&](const Q24Press& press) { q24.press(press); });
    q24.endFile();
    input.reader.close();
}

void reportCallerId(ClipInput& input, const char* name) {
    quieten();
    ClipReport plain(false, true), json(true, false);
    input.decodeRest([&](const CallerIdMessage& message) {
        plain.message(name, message);
        json.message(name, message);
    });
    plain.endFile(name);
    json.endFile(name);
    input.reader.close();
}
