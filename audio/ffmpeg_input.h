#pragma once
// FfmpegInput: the audio of any file FFmpeg's libraries read (FLAC, Ogg, MP3,
// AAC/M4A, AMR, the audio track of a video, ...), decoded to interleaved 16-bit
// or float samples at the file's own rate and channel count, as the bytes a
// headerless "s16le" or "f32le" input of that layout would hold.
//
// Demuxers that open other files or URLs named inside the input (playlists,
// concatenation lists, image sequences) are refused, and only the file protocol
// is allowed, so a file cannot make the decoder read anything but itself; no
// one allocation of FFmpeg's may exceed 256 MiB, whatever a header claims.
//
// A packet that does not decode is skipped, as a player skips it; the first such
// failure is kept (failure()) so that the caller can report the file as damaged
// once the rest is decoded.
#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct SwrContext;
struct AVPacket;
struct AVFrame;

class FfmpegInput {
public:
    enum SampleType { SAMPLES_S16, SAMPLES_FLOAT };

    FfmpegInput() = default;
    FfmpegInput(const FfmpegInput&) = delete;
    FfmpegInput& operator=(const FfmpegInput&) = delete;
    ~FfmpegInput() { close(); }

    // False with failure() set when the file has no audio FFmpeg can decode;
    // recognised() then says whether FFmpeg knew the container at all.
    bool open(const char* path, SampleType type);
    bool recognised() const { return knownFormat; }
    void close();

    uint32_t sampleRate() const { return rate; }
    uint32_t channels() const { return channelCount; }
    // Up to count bytes of samples; 0 at the end (or when the decoding had to stop).
    int32_t read(uint8_t* buffer, uint32_t count);
    // What went wrong, in FFmpeg's words; empty when nothing did.
    const std::string& failure() const { return problem; }

private:
    bool fail(int code, const char* what);
    bool decodeMore();
    bool convert(const AVFrame* frame);

    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    SampleType type = SAMPLES_S16;
    uint32_t rate = 0, channelCount = 0;
    int inputFormat = -1;      // the sample format the resampler was set up for
    bool knownFormat = false;
    bool draining = false, finished = false;
    std::vector<uint8_t> pending;
    size_t pendingNext = 0;
    std::string problem;
};
