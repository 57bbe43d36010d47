#pragma once
// WavePlayer: plays fileName through the default sound output in two alternating
// buffers of a twentieth of a second, and posts each played stretch as a
// WM_SAMPLEBLOCK; a count-0 block marks the end of the data.
#include <cstdint>

class WavePlayer {
public:
    // 0 on success, or when a file is already playing (then nothing changes);
    // -1 to -5 and -8 from the reader, -6 when the output device refuses.
    int open();
    // Stops playback and releases everything; nothing when idle.
    void close();
    bool isPlaying() const;
    // The playing file's sample rate (its format record's nSamplesPerSec).
    uint32_t sampleRate() const;
    // ... the device fields, the worker and the notification function are the implementer's.
};

extern WavePlayer wavePlayer;
