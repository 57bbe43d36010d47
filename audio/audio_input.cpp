#include "audio/audio_input.h"

#include <cstring>
#include <vector>

#include "audio/format_name.h"
#include "audio/live_input.h"
#include "audio/sample_layout.h"
#ifdef ZERBAFON_FFMPEG
#include "audio/ffmpeg_input.h"
#else
class FfmpegInput {};  // never made in a build without FFmpeg
#endif

AudioInput::AudioInput() = default;
AudioInput::~AudioInput() = default;

int AudioInput::opened(int result, uint64_t offset, uint64_t bytes) {
    if (result != WAV_OK) {
        close();
        return result;
    }
    dataOffset = offset;
    left = frames.bufferSize == 0 ? 0 : bytes;
    return WAV_OK;
}

void AudioInput::start() {
    close();
    head.count = 0;
}

int AudioInput::openedStream() {
    uint64_t bytes = 0;
    int result = readWavStream(stream, frames, bytes, &head);
    return opened(result, 0, bytes);
}

int AudioInput::openWavFile(const PathChar* path) {
    start();
    // The samples are read through a descriptor of our own, straight into the caller's buffer.
    if (!stream.openFile(path)) return opened(WAV_CANNOT_OPEN, 0, 0);
    if (!stream.isRegularFile()) return openedStream();
    WavFile wav;
    int result = ::openWavFile(path, wav);
    if (result == WAV_NO_RIFF) head.count = stream.readFull(head.bytes, sizeof head.bytes);
    if (result != WAV_OK) return opened(result, 0, 0);
    frames = wav.layout;
    uint32_t offset = wav.dataOffset, size = wav.dataSize;
    closeWavFile(wav);
    if (!stream.seek(offset)) return opened(WAV_CANNOT_OPEN, 0, 0);
    uint64_t length = stream.size();
    uint64_t there = length > offset ? length - offset : 0;
    return opened(WAV_OK, offset, size < there ? size : there);
}

int AudioInput::openWavStream() {
    start();
    stream.openStandardInput();
    return openedStream();
}

int AudioInput::openRaw(const PathChar* path, const char* encoding, uint32_t rate, uint32_t channels) {
    start();
    int result = describeRawSamples(encoding, rate, channels, frames);
    if (result != WAV_OK) return opened(result, 0, 0);
    if (!path) {
        stream.openStandardInput();
        return opened(WAV_OK, 0, TO_THE_END);
    }
    if (!stream.openFile(path)) return opened(WAV_CANNOT_OPEN, 0, 0);
    return opened(WAV_OK, 0, stream.isRegularFile() ? stream.size() : uint64_t(TO_THE_END));
}

#ifdef ZERBAFON_FFMPEG
namespace {

// A file named as WAV keeps the WAV reader's texts whatever it holds: they are the window's.
bool namedWav(const PathChar* path) {
    size_t length = 0;
    while (path[length]) ++length;
    if (length < 4) return false;
    const PathChar* end = path + length - 4;
    return end[0] == '.' && (end[1] | 0x20) == 'w' && (end[2] | 0x20) == 'a' && (end[3] | 0x20) == 'v';
}

}  // namespace

const char* AudioInput::formats() { return "WAV, raw PCM, and every audio format of FFmpeg's libraries"; }

int AudioInput::openAnyFile(const PathChar* path, bool floats) {
    int result = openWavFile(path);
    if (result != WAV_NO_RIFF) return result;
    // A FIFO's or a device's first bytes are gone into the WAV reader: it stays the WAV reader's.
    ByteStream file;
    if (!file.openFile(path) || !file.isRegularFile()) return result;
    file.close();
    // FFmpeg 5.1 reads a big-endian RIFX file's samples as little-endian: named, not misread.
    const char* name = foundFormat().name;
    if (name && std::strncmp(name, "RIFX", 4) == 0) return result;
    decoded.reset(new FfmpegInput);
    if (decoded->open(path, floats ? FfmpegInput::SAMPLES_FLOAT : FfmpegInput::SAMPLES_S16)) {
        result = describeRawSamples(floats ? "f32le" : "s16le", decoded->sampleRate(), decoded->channels(), frames);
        if (result != WAV_OK) {
            problem = "a sample rate or channel count beyond what the decoder takes";
            decoded.reset();
            return INPUT_OTHER_FORMAT_FAILED;
        }
        left = TO_THE_END;
        return WAV_OK;
    }
    // FFmpeg's words for a file it knew, or one whose first bytes name an audio
    // format (damaged past FFmpeg's recognising); else the WAV reader's result,
    // which names what the file is (wav_error_text.h).
    bool known = (decoded->recognised() || (name && std::strstr(name, "text") == nullptr)) && !namedWav(path);
    problem = decoded->failure();
    decoded.reset();
    if (known) return INPUT_OTHER_FORMAT_FAILED;
    problem.clear();
    return WAV_NO_RIFF;
}
#else
const char* AudioInput::formats() { return "WAV and raw PCM"; }

// The WAV reader's result: another format is named from its first bytes (wav_error_text.h).
int AudioInput::openAnyFile(const PathChar* path, bool) { return openWavFile(path); }
#endif

int AudioInput::openLive(const std::string& device, uint32_t rate) {
    start();
    int result = describeRawSamples("s16le", rate, 1, frames);
    if (result != WAV_OK) return opened(result, 0, 0);
    live.reset(new LiveInput);
    if (!live->open(device, rate)) {
        problem = live->failure();
        live.reset();
        return INPUT_OTHER_FORMAT_FAILED;
    }
    return opened(WAV_OK, 0, TO_THE_END);
}

const std::string& AudioInput::failure() const {
    if (live) return live->failure();
#ifdef ZERBAFON_FFMPEG
    if (decoded) return decoded->failure();
#endif
    return problem;
}

int AudioInput::selectChannel(uint32_t channel) {
    if (channel >= channelCount()) {
        uint32_t count = channelCount();
        close();
        problem = "no channel " + std::to_string(channel + 1) + " (it has " + std::to_string(count) + ")";
        return INPUT_NO_CHANNEL;
    }
    uint32_t shift = channel * frames.sampleWidth;
    if (shift == 0) return WAV_OK;
    // The frames are read from the channel's sample on: each then starts with it,
    // and the last, cut short, is dropped as a partial frame.
    if (left != TO_THE_END) left = left > shift ? left - shift : 0;
    if (stream.isRegularFile()) {
        dataOffset += shift;
        if (!stream.seek(dataOffset)) return INPUT_OTHER_FORMAT_FAILED;
        return WAV_OK;
    }
    skip = shift;
    return WAV_OK;
}

void AudioInput::close() {
    decoded.reset();
    live.reset();
    problem.clear();
    skip = 0;
    stream.close();
    frames = SampleLayout();
    dataOffset = 0;
    left = 0;
}

bool AudioInput::restrict(uint64_t from, uint64_t count) {
    if (!stream.isRegularFile() || !stream.seek(dataOffset + from)) return false;
    left = count;
    return true;
}

int32_t AudioInput::read(uint8_t* buffer, uint32_t count) {
    if (left == 0) return 0;
    while (skip > 0) {
        uint8_t dropped[256];
        int32_t got = readSource(dropped, skip < sizeof dropped ? skip : uint32_t(sizeof dropped));
        if (got <= 0) return got;
        skip -= uint32_t(got);
    }
    if (left != TO_THE_END && count > left) count = uint32_t(left);
    int32_t got = readSource(buffer, count);
    if (got > 0 && left != TO_THE_END) left -= uint32_t(got);
    if (got == 0) left = 0;  // the file or the stream has ended
    return got;
}

int32_t AudioInput::readSource(uint8_t* buffer, uint32_t count) {
    if (live) return live->read(buffer, count);
#ifdef ZERBAFON_FFMPEG
    if (decoded) return decoded->read(buffer, count);
#endif
    return stream.readSome(buffer, count);
}
