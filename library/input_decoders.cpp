#include "library/input_decoders.h"

namespace {

// Below this many blocks an input does without the shared rows (grid_decoder.h).
const uint64_t ROWS_WORTH_BLOCKS = 128;

}  // namespace

int GridInput::open(const PathChar* path, const InputKind& kind) {
    int result = reader.open(path, kind, false);
    if (result != WAV_OK) return result;
    decoder.begin(reader.sampleRate());
    reader.cutInto(decoder.blockLength());
    if (reader.remaining() >= ROWS_WORTH_BLOCKS * bytesPerBlock()) decoder.shareRows();
    return WAV_OK;
}

bool GridInput::knowsLength() const { return reader.knowsLength() && reader.unitBytes() == bytesPerBlock(); }

bool GridInput::restrict(uint64_t first, uint64_t count) {
    if (!knowsLength() || !reader.restrict(first, count)) return false;
    decoder.startAtBlock(first);
    return true;
}

int Q24Input::open(const PathChar* path, const InputKind& kind) {
    int result = reader.open(path, kind, true);
    // A rate too low for the high group leaves the detector idle: no presses.
    if (result == WAV_OK) decoder.begin(reader.sampleRate());
    return result;
}

int ClipInput::open(const PathChar* path, const InputKind& kind) {
    int result = reader.open(path, kind, true);
    if (result == WAV_OK) decoder.begin(reader.sampleRate());
    return result;
}
