#include "tests/fuzz/fuzz_reports.h"

#include <cstdio>

#include "decode/clip_decoder.h"
#include "decode/clip_report.h"
#include "decode/report.h"

namespace {
void quieten() {
    static bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
}
}  // namespace

void reportEverything(FileDecoder& decoder, const char* name, bool live) {
    quieten();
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

void reportPresses(FileDecoder& decoder, const char* name) {
    quieten();
    Report q24(FORMAT_JSON, false, DETECTOR_Q24);
    q24.beginFile(name, decoder.blockTiming(), false);
    decoder.decodeRestPresses([&](const Q24Press& press) { q24.press(press); });
    q24.endFile();
    decoder.close();
}

void reportCallerId(FileDecoder& decoder, const char* name) {
    quieten();
    static ClipDecoder clip;
    ClipReport plain(false, true), json(true, false);
    clip.decodeRest(decoder, [&](const CallerIdMessage& message) {
        plain.message(name, message);
        json.message(name, message);
    });
    plain.endFile(name);
    json.endFile(name);
    decoder.close();
}
