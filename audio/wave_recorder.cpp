#include "audio/wave_recorder.h"

#include "analysis/messages.h"
#include "analysis/notify.h"
#include "audio/little_endian.h"
#include "audio/pcm16_mono_format.h"
#include "audio/sample_conversion.h"

WaveRecorder waveRecorder;

int WaveRecorder::start() {
    if (device != nullptr) return 0;
    format = pcm16MonoFormat(SAMPLE_RATE);
    bufferSize = BUFFER_BYTES;
    postNotification(WM_STREAMSTART, 0, bufferSize);

    if (!allocateBuffers(headers, bufferSize)) return failStart();
    if (!worker.create(bufferFilled, this)) return failStart();
    if (waveInOpen(&device, WAVE_MAPPER, &format, DWORD_PTR(notify), DWORD_PTR(this), CALLBACK_FUNCTION) !=
        MMSYSERR_NOERROR)
        return failStart();
    for (WAVEHDR& header : headers) {
        waveInPrepareHeader(device, &header, sizeof header);
        waveInAddBuffer(device, &header, sizeof header);
    }
    worker.run();
    waveInStart(device);
    return 0;
}

// Releases whatever start made before it failed; each step is safe when its part was never made.
int WaveRecorder::failStart() {
    device = nullptr;
    worker.finish();
    worker.release();
    releaseBuffers(headers);
    return WAVE_IN_FAILED;
}

int WaveRecorder::stop() {
    if (device == nullptr) return 0;
    worker.finish();
    // Both buffers come back; what they recorded is posted, neither is queued again.
    waveInReset(device);
    WAVEHDR* header;
    while (worker.take(header)) postBlock(*header);
    waveInUnprepareHeader(device, &headers[1], sizeof(WAVEHDR));
    waveInUnprepareHeader(device, &headers[0], sizeof(WAVEHDR));
    releaseBuffers(headers);
    int result = int(waveInClose(device));
    device = nullptr;
    worker.release();
    return result;
}

void CALLBACK WaveRecorder::notify(HWAVEIN, UINT message, DWORD_PTR recorder, DWORD_PTR header, DWORD_PTR) {
    if (message == WIM_DATA)
        reinterpret_cast<WaveRecorder*>(recorder)->worker.record(reinterpret_cast<WAVEHDR*>(header));
}

// On the worker: a buffer has been filled.
void WaveRecorder::bufferFilled(void* r, WAVEHDR& header) {
    WaveRecorder& recorder = *static_cast<WaveRecorder*>(r);
    recorder.postBlock(header);
    if (header.dwBytesRecorded != 0) waveInAddBuffer(recorder.device, &header, sizeof header);
}

// Converts and posts what the buffer recorded. A buffer with no whole sample
// posts nothing: a count-0 block would mean the end of a file's playback.
void WaveRecorder::postBlock(const WAVEHDR& header) {
    uint32_t count = header.dwBytesRecorded / (format.nAvgBytesPerSec / format.nSamplesPerSec);
    if (count == 0) return;
    int8_t* block = newSampleBlock(count);
    if (block == nullptr) return;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(header.lpData);
    for (uint32_t k = 0; k < count; ++k) block[k] = recordedSample(int16_t(littleEndian16(bytes + 2 * k)));
    if (!postNotification(WM_SAMPLEBLOCK, count, intptr_t(block))) releaseSampleBlock(block);
}
