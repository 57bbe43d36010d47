#include "library/piece_reader.h"

#include <algorithm>
#include <cstring>

#include "library/standard_input.h"

namespace {

const uint32_t PIECE_BYTES = 64 * 1024;
const uint64_t LARGEST_UNIT_BYTES = 4u << 20;

}  // namespace

int PieceReader::open(const PathChar* path, const InputKind& kind, bool floats) {
    close();
    const PathChar* file = isStandardInput(path) ? nullptr : path;
    int result = kind.live ? input.openLive(kind.device, kind.rate)
                 : kind.raw ? input.openRaw(file, kind.encoding.c_str(), kind.rate, kind.channels)
                 : file   ? input.openAnyFile(file, floats)
                          : input.openWavStream();
    if (result != WAV_OK) return result;
    result = input.selectChannel(kind.channel);
    // A missing channel has closed the input already (its message kept); a failed seek has not.
    if (result == INPUT_OTHER_FORMAT_FAILED) close();
    if (result != WAV_OK) return result;
    cutInto(1);
    ended = false;
    return WAV_OK;
}

void PieceReader::cutInto(uint64_t frames) {
    uint64_t bytesOfRun = frames * input.layout().frameSize;
    unit = bytesOfRun <= LARGEST_UNIT_BYTES ? uint32_t(bytesOfRun) : input.layout().frameSize;
    uint32_t piece = unit >= PIECE_BYTES ? unit : PIECE_BYTES / unit * unit;
    // A short input needs no more than its own length (a buffer is zeroed page by page).
    uint64_t left = input.remaining();
    if (left < piece) piece = left > unit ? uint32_t((left + unit - 1) / unit * unit) : unit;
    bytes.resize(piece);
    readSize = piece;
    held = handed = 0;
}

void PieceReader::readPiecesOf(uint64_t frames) {
    // More frames than the buffer has bytes are more than it holds in any layout.
    uint64_t wanted = std::min<uint64_t>(frames, bytes.size()) * input.layout().frameSize;
    uint64_t units = std::max<uint64_t>(1, (wanted + unit - 1) / unit);
    readSize = uint32_t(std::min<uint64_t>(units * unit, bytes.size()));
}

bool PieceReader::restrict(uint64_t first, uint64_t count) {
    uint64_t total = unitTotal();
    if (!knowsLength() || first > total || count > total - first) return false;
    if (!input.restrict(first * unit, count * unit)) return false;
    held = handed = 0;
    return true;
}

bool PieceReader::next(const uint8_t*& piece, uint32_t& length) {
    if (ended) return false;
    held -= handed;
    std::memmove(bytes.data(), bytes.data() + handed, held);
    handed = 0;
    int32_t got = input.read(bytes.data() + held, readSize - held);
    if (got <= 0) {
        // Fewer than a unit's bytes are left: nothing whole to hand out.
        ended = true;
        return false;
    }
    held += uint32_t(got);
    handed = held / unit * unit;
    piece = bytes.data();
    length = handed;
    return true;
}

void PieceReader::close() {
    input.close();
    ended = true;
    held = handed = 0;
}
