#pragma once
// WaveRecorder: captures the default sound input at 8000 Hz, 16-bit mono, in two
// alternating buffers of 400 samples, and posts each as a WM_SAMPLEBLOCK until stopped.
#include <cstdint>

class WaveRecorder {
public:
    enum { SAMPLE_RATE = 8000 };
    // 0 on success or when already recording; -7 when the input device cannot be opened.
    int start();
    // The result of closing the device, or 0 when nothing was recording.
    int stop();
    bool isRecording() const;
    uint32_t sampleRate() const { return SAMPLE_RATE; }
};

extern WaveRecorder waveRecorder;
