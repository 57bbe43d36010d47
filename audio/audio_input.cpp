#include "audio/audio_input.h"

#include "audio/sample_layout.h"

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

void AudioInput::close() {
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
    if (left != TO_THE_END && count > left) count = uint32_t(left);
    int32_t got = stream.readSome(buffer, count);
    if (got > 0 && left != TO_THE_END) left -= uint32_t(got);
    if (got == 0) left = 0;  // the file or the stream has ended
    return got;
}
