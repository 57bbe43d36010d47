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
//
// openAnyFile also takes every other audio file: through FFmpeg (ffmpeg_input.h)
// where the build has it, as interleaved 16-bit or float samples at the file's own
// rate; without it such a file is named from its first bytes (format_name.h).
#include <cstdint>
#include <memory>
#include <string>

#include "audio/byte_stream.h"
#include "audio/format_name.h"
#include "audio/path.h"
#include "audio/wav_reader.h"
#include "audio/wav_stream.h"

class FfmpegInput;
class LiveInput;

// openAnyFile's result for a file that is not WAV and did not open, and
// selectChannel's for a channel the frames lack: failure() says why.
enum { INPUT_OTHER_FORMAT_FAILED = -100, INPUT_NO_CHANNEL = -101 };

class AudioInput {
public:
    AudioInput();
    AudioInput(const AudioInput&) = delete;
    AudioInput& operator=(const AudioInput&) = delete;

    // A WAV file checked by the WAV reader (openWavFile's results), standing at its
    // data. A path that names no regular file (a FIFO, a device) is read forward
    // as a stream, like standard input.
    int openWavFile(const PathChar* path);
    // A WAV file as openWavFile; a file the WAV reader finds no RIFF chunk in
    // through FFmpeg (floats or 16-bit samples), or INPUT_OTHER_FORMAT_FAILED with
    // failure() set. WAV_NO_RIFF still when nothing knows the file's format.
    int openAnyFile(const PathChar* path, bool floats);
    // The sound card (live_input.h), 16-bit mono at the rate; INPUT_OTHER_FORMAT_FAILED
    // with failure() set when it cannot be opened. It ends when stopLiveInputs is called.
    int openLive(const std::string& device, uint32_t rate);
    // The formats openAnyFile reads, for --version.
    static const char* formats();
    // A WAV stream on standard input, read forward only (readWavStream's results).
    int openWavStream();
    // Headerless samples (describeRawSamples's results): from the file at path, or
    // standard input when path is null. WAV_CANNOT_OPEN when the file cannot be.
    // A regular file's are its length; anything else's run to its end.
    int openRaw(const PathChar* path, const char* encoding, uint32_t rate, uint32_t channels);
    void close();
    ~AudioInput();

    // Takes only the given channel (from 0) of each frame: WAV_OK, INPUT_NO_CHANNEL
    // when the frames have no such channel (closed then, failure() says so), or
    // INPUT_OTHER_FORMAT_FAILED when the file cannot seek to it. Right after opening only.
    int selectChannel(uint32_t channel);
    uint32_t channelCount() const { return frames.sampleWidth ? frames.frameSize / frames.sampleWidth : 1; }

    // Why the file did not open, or (empty until then) why its decoding stopped
    // before its end or skipped a damaged part: FFmpeg's words.
    const std::string& failure() const;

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
    // Read as it comes (a pipe, a FIFO, a device, the sound card, a decoder), not from a regular file.
    bool isStream() const { return live || (!decoded && !stream.isRegularFile()); }
    // Files only: reads the count bytes from byte `from` of the data on (both
    // within remaining() as it stood after opening). False when it cannot seek.
    bool restrict(uint64_t from, uint64_t count);

    // Up to count bytes of the data, as many as are there now; 0 at its end, -1 on an error.
    int32_t read(uint8_t* buffer, uint32_t count);

private:
    void start();
    int openedStream();
    int opened(int result, uint64_t offset, uint64_t bytes);
    int32_t readSource(uint8_t* buffer, uint32_t count);

    ByteStream stream;
    SampleLayout frames;
    uint64_t dataOffset = 0;  // in the file; 0 for standard input
    uint64_t left = 0;
    StreamHead head;  // the first bytes of an input that is not RIFF
    uint32_t skip = 0;  // bytes still to drop from a stream's start: selectChannel
    std::unique_ptr<FfmpegInput> decoded;
    std::unique_ptr<LiveInput> live;
    std::string problem;
};
