// The FFmpeg input path on one file of any format: the first byte chooses the
// file's extension (the demuxers of formats without a signature, raw GSM or
// G.722, go by it), the rest are its bytes. The file is decoded through the grid
// detector and its reports, the q24 detector and the caller-ID path, each also
// on its second channel, as --channel 2 would.
#include <cstdint>
#include <cstdio>

#include "library/input_decoders.h"
#include "tests/fuzz/fuzz_file.h"
#include "tests/fuzz/fuzz_reports.h"

static const char* const EXTENSIONS[] = {".flac", ".ogg", ".opus", ".mp3", ".m4a", ".aac", ".amr", ".gsm",
                                         ".au",   ".aiff", ".caf", ".wma", ".mka", ".webm", ".mp4", ".g722"};
enum { EXTENSION_COUNT = sizeof EXTENSIONS / sizeof EXTENSIONS[0] };

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GridInput grid;
    static Q24Input q24;
    static ClipInput clip;
    if (size < 1) return 0;
    const char* path = writeFuzzFile(data + 1, size - 1, EXTENSIONS[data[0] % EXTENSION_COUNT]);
    if (!path) return 0;
    for (uint32_t channel = 0; channel < 2; ++channel) {
        InputKind kind;
        kind.channel = channel;
        if (grid.open(path, kind) == WAV_OK) reportEverything(grid, path, false);
        if (q24.open(path, kind) == WAV_OK) reportPresses(q24, path);
        if (clip.open(path, kind) == WAV_OK) reportCallerId(clip, path);
    }
    return 0;
}
