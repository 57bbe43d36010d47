// The whole zerbafon-decode path on one file: reader, streaming, conversion,
// detector, classifier, press grouping and both detailed reports; then the same
// file through the q24 detector and its JSON report, and through the caller-ID
// path (floats, FSK receiver, q24 presses, DTMF parser) and both of its reports.
#include <cstdint>
#include <cstdio>

#include "decode/clip_decoder.h"
#include "decode/clip_report.h"
#include "decode/file_decoder.h"
#include "decode/report.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FileDecoder decoder;
    static ClipDecoder clip;
    static bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    const char* path = writeFuzzFile(data, size);
    if (!path || decoder.open(path) != WAV_OK) return 0;
    Report blocks(FORMAT_BLOCKS, false);
    Report json(FORMAT_JSON, false);
    blocks.beginFile(path, decoder);
    json.beginFile(path, decoder);
    decoder.decodeRest([&](const BlockResult& block) {
        blocks.block(block);
        json.block(block);
    });
    blocks.endFile();
    json.endFile();
    decoder.close();

    if (decoder.open(path, DETECTOR_Q24) != WAV_OK) return 0;
    Report q24(FORMAT_JSON, false, DETECTOR_Q24);
    q24.beginFile(path, decoder);
    decoder.decodeRestPresses([&](const Q24Press& press) { q24.press(press); });
    q24.endFile();
    decoder.close();

    if (decoder.open(path, DETECTOR_Q24) != WAV_OK) return 0;
    ClipReport plain(false, true), clipJson(true, false);
    clip.decodeRest(decoder, [&](const CallerIdMessage& message) {
        plain.message(path, message);
        clipJson.message(path, message);
    });
    decoder.close();
    return 0;
}
