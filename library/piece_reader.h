#pragma once
// PieceReader: the bytes of one input, in pieces of whole units, for a stream
// decoder (grid_decoder.h, q24_decoder.h, clip_decoder.h).
//
// The input (audio_input.h) gives the bytes the player would play: the data up
// to its declared size or the end of the file, of which the whole frames count.
// They are read in pieces of about 64 KiB (at least one unit), each a whole
// number of units: the grid decoder's blocks (256·D frames), so that the frames
// after the last whole block are not read at all, or single frames. A stream is
// read as it comes: each piece holds what has arrived, so a live source's
// results come out as they end.
//
// A file can also be read from any unit on (restrict), so that runs of it decode
// on their own. Memory: one piece.
#include <cstdint>
#include <string>
#include <vector>

#include "audio/audio_input.h"
#include "audio/path.h"

// Where the samples come from: a WAV file, or "-" for standard input; headerless
// samples of the given layout when raw is set.
struct InputKind {
    bool raw = false;
    std::string encoding;   // describeRawSamples's names
    uint32_t rate = 0;
    uint32_t channels = 1;
    uint32_t channel = 0;   // the channel decoded, from 0
    bool live = false;      // the sound card: device (empty: the default input) at rate, 16-bit mono
    std::string device;
};

class PieceReader {
public:
    PieceReader() = default;
    PieceReader(const PieceReader&) = delete;
    PieceReader& operator=(const PieceReader&) = delete;
    ~PieceReader() { close(); }

    // WAV_OK, or a negative SourceResult (or INPUT_OTHER_FORMAT_FAILED or
    // INPUT_NO_CHANNEL, with failure() saying why) with nothing left open. A path of "-" is standard input;
    // a path that names no regular file (a FIFO, a device) is read as a stream, as
    // standard input is. A file that is not WAV is read through FFmpeg where the
    // build has it, as floats when asked (else 16-bit samples). Pieces are of
    // single frames until cutInto.
    int open(const PathChar* path, const InputKind& kind, bool floats);
    // Pieces of whole runs of `frames` frames from here on; of single frames where
    // such a run would be larger than 4 MiB (only rates with frames of megabytes get there).
    void cutInto(uint64_t frames);
    // Pieces of at most about this many frames (whole units, at least one, at most
    // the first piece's size) from here on: a reader that stops once what it looks
    // for has come reads little past it.
    void readPiecesOf(uint64_t frames);
    // Files: only the units first to first + count - 1, of unitBytes() each.
    bool restrict(uint64_t first, uint64_t count);
    // The next piece: true with its bytes (length may be 0 while a stream waits),
    // valid until the next call; false when the input has ended or its read failed.
    bool next(const uint8_t*& bytes, uint32_t& length);
    void close();

    // Files: the number of whole units in the data, known before decoding.
    bool knowsLength() const { return input.canSeek() && input.remaining() != TO_THE_END; }
    uint64_t unitTotal() const { return knowsLength() ? input.remaining() / unit : 0; }
    uint32_t unitBytes() const { return unit; }
    // The system's error number when the open or a read failed, 0 when none did;
    // kept after close until the next open. A read that fails ends the input.
    int systemError() const { return input.systemError(); }
    // After WAV_NO_RIFF: what the input is, when its first bytes say.
    FormatName foundFormat() const { return input.foundFormat(); }
    // Why the input did not open, or why its decoding stopped or skipped a damaged
    // part (FFmpeg's words); empty when nothing went wrong.
    const std::string& failure() const { return input.failure(); }
    const SampleLayout& layout() const { return input.layout(); }
    uint32_t sampleRate() const { return input.layout().sampleRate; }
    uint32_t channelCount() const { return input.channelCount(); }
    bool isStream() const { return input.isStream(); }
    // The data's bytes still to come (TO_THE_END for a stream without an end).
    uint64_t remaining() const { return input.remaining(); }

private:
    AudioInput input;
    bool ended = true;
    uint32_t unit = 1;         // what a piece is a whole number of
    std::vector<uint8_t> bytes;
    uint32_t readSize = 0;     // what one read asks for at most
    uint32_t held = 0;         // bytes in `bytes` not yet handed out (less than a unit)
    uint32_t handed = 0;       // bytes of the last piece, dropped at the next call
};
