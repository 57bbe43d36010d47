#pragma once
// AudioInput: the sample data of one decode and the layout of its frames, from a
// WAV file, a WAV stream on standard input, or headerless samples in either.
//
// It hands out the data's bytes and nothing else; converting them is the
// consumer's (convertFrames, or any other conversion of the same SampleLayout),
// so whatever detector runs takes every kind of input.
//
// The bytes given are the player's: the data chunk up to its declared size or the
// end of the file, whichever comes first (the consumer drops a last partial frame),
// and none at all for a format whose buffers would be 0 bytes (a byte rate below
// 80), which the player ends at once.
#include <cstdint>

#include "audio/byte_stream.h"
#include "audio/format_name.h"
#include "audio/path.h"
#include "audio/wav_reader.h"
#include "audio/wav_stream.h"

class AudioInput {
public:
    AudioInput() = default;
    AudioInput(const AudioInput&) = delete;
    AudioInput& operator=(const AudioInput&) = delete;

    // A WAV file checked by the WAV reader (openWavFile's results), standing at its
    // data. A path that names no regular file (a FIFO, a device) is read forward
    // as a stream, like standard input.
    int openWavFile(const PathChar* path);
    // A WAV stream on standard input, read forward only (readWavStream's results).
    int openWavStream();
    // Headerless samples (describeRawSamples's results): from the file at path, or
    // standard input when path is null. WAV_CANNOT_OPEN when the file cannot be.
    // A regular file's are its length; anything else's run to its end.
    int openRaw(const PathChar* path, const char* encoding, uint32_t rate, uint32_t channels);
    void close();

    // Why the last open or read failed: the system's error number (0 when the
    // system reported none), kept until the next open.
    int systemError() const { return stream.error(); }
    // After WAV_NO_RIFF: what the input's first bytes are, when they say.
    FormatName foundFormat() const { return formatNameOf(head.bytes, head.count); }

    const SampleLayout& layout() const { return frames; }
    // The data's bytes still to come, or TO_THE_END for a stream whose header left it open.
    uint64_t remaining() const { return left; }
    // A regular file's data can be read from any frame, by several inputs at once.
    bool canSeek() const { return stream.isRegularFile(); }
    // Files only: reads the count bytes from byte `from` of the data on (both
    // within remaining() as it stood after opening). False when it cannot seek.
    bool restrict(uint64_t from, uint64_t count);

    // Up to count bytes of the data, as many as are there now; 0 at its end, -1 on an error.
    int32_t read(uint8_t* buffer, uint32_t count);

private:
    void start();
    int openedStream();
    int opened(int result, uint64_t offset, uint64_t bytes);

    ByteStream stream;
    SampleLayout frames;
    uint64_t dataOffset = 0;  // in the file; 0 for standard input
    uint64_t left = 0;
    StreamHead head;  // the first bytes of an input that is not RIFF
};
