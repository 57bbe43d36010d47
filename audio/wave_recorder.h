#pragma once
// WaveRecorder: captures the default sound input at 8000 Hz, 16-bit mono, in two
// alternating buffers of 400 samples, and posts each as a WM_SAMPLEBLOCK until stopped.
//
// Threads: start and stop run on the window thread. The notification function
// only records each filled buffer for the worker, which converts and posts it and
// queues it again. stop ends the worker before it resets the device, so nothing
// is queued again once stop has begun.
#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

#include "audio/buffer_worker.h"
#include "audio/source_results.h"

class WaveRecorder {
public:
    enum { SAMPLE_RATE = 8000, BUFFER_BYTES = 800 };

    // 0 on success or when already recording; WAVE_IN_FAILED (-7) when the input device cannot be opened.
    int start();
    // The result of closing the device, or 0 when nothing was recording.
    int stop();
    bool isRecording() const { return device != nullptr; }
    uint32_t sampleRate() const { return SAMPLE_RATE; }

private:
    static void CALLBACK notify(HWAVEIN device, UINT message, DWORD_PTR recorder, DWORD_PTR header, DWORD_PTR);
    static void bufferFilled(void* recorder, WAVEHDR& header);
    int failStart();
    void postBlock(const WAVEHDR& header);

    HWAVEIN device = nullptr;  // set while recording
    uint32_t bufferSize = 0;   // BUFFER_BYTES
    WAVEHDR headers[2] = {};
    WAVEFORMATEX format = {};  // the capture format
    BufferWorker worker;
};

extern WaveRecorder waveRecorder;
