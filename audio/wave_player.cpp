#include "audio/wave_player.h"

#include "analysis/messages.h"
#include "analysis/notify.h"
#include "audio/file_name.h"
#include "audio/sample_conversion.h"

WavePlayer wavePlayer;

int WavePlayer::open() {
    if (device != nullptr) return 0;
    int result = openWavFile(fileName, file);
    if (result != WAV_OK) return result;
    remaining = file.dataSize;
    bufferSize = file.layout.bufferSize;
    postNotification(WM_STREAMSTART, file.dataSize / file.layout.frameSize, bufferSize);

    if (!allocateBuffers(headers, bufferSize)) return failOpen();
    if (!worker.create(bufferDone, this)) return failOpen();
    if (waveOutOpen(&device, WAVE_MAPPER, reinterpret_cast<WAVEFORMATEX*>(file.format), DWORD_PTR(notify),
                    DWORD_PTR(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR)
        return failOpen();
    // Both fills happen here, one after the other; a buffer that comes back
    // meanwhile waits for the worker, which starts only afterwards.
    for (WAVEHDR& header : headers) {
        waveOutPrepareHeader(device, &header, sizeof header);
        refill(header);
    }
    worker.run();
    return 0;
}

// Releases whatever open made before it failed; each step is safe when its part was never made.
int WavePlayer::failOpen() {
    device = nullptr;
    worker.finish();
    worker.release();
    releaseBuffers(headers);
    closeWavFile(file);
    return WAVE_OUT_FAILED;
}

void WavePlayer::close() {
    if (device == nullptr) return;
    worker.finish();
    // Every buffer still queued comes back and is posted like any other, but
    // none is refilled: at the normal end these are the empty buffers.
    waveOutReset(device);
    WAVEHDR* header;
    while (worker.take(header)) postBlock(*header);
    waveOutUnprepareHeader(device, &headers[1], sizeof(WAVEHDR));
    waveOutUnprepareHeader(device, &headers[0], sizeof(WAVEHDR));
    releaseBuffers(headers);
    waveOutClose(device);
    device = nullptr;
    worker.release();
    closeWavFile(file);
}

void CALLBACK WavePlayer::notify(HWAVEOUT, UINT message, DWORD_PTR player, DWORD_PTR header, DWORD_PTR) {
    if (message == WOM_DONE) reinterpret_cast<WavePlayer*>(player)->worker.record(reinterpret_cast<WAVEHDR*>(header));
}

// On the worker: a buffer has been played.
void WavePlayer::bufferDone(void* p, WAVEHDR& header) {
    WavePlayer& player = *static_cast<WavePlayer*>(p);
    // A count-0 block ends the stream: that buffer is not queued again.
    if (player.postBlock(header) != 0) player.refill(header);
}

void WavePlayer::refill(WAVEHDR& header) {
    uint32_t n = remaining < bufferSize ? remaining : bufferSize;
    int32_t got = n == 0 ? 0 : file.file.read(header.lpData, int32_t(n));
    if (got != int32_t(n)) {
        // The file ended early or the read failed: the whole frames that came
        // are played, and the next refill finds nothing left, as at the end.
        n = got > 0 ? uint32_t(got) - uint32_t(got) % file.layout.frameSize : 0;
        remaining = n;
    }
    header.dwBufferLength = n;
    waveOutWrite(device, &header, sizeof header);
    remaining -= n;
}

// Converts the buffer's whole frames and posts them; returns their count.
uint32_t WavePlayer::postBlock(const WAVEHDR& header) {
    uint32_t count = header.dwBufferLength / file.layout.frameSize;
    int8_t* block = newSampleBlock(count);
    if (block == nullptr && count != 0) return count;  // these samples are lost; playing goes on
    if (block != nullptr) convertFrames(file.layout, reinterpret_cast<const uint8_t*>(header.lpData), header.dwBufferLength, block);
    if (!postNotification(WM_SAMPLEBLOCK, count, intptr_t(block))) releaseSampleBlock(block);
    return count;
}
