#pragma once
// WavePlayer: plays fileName through the default sound output in two alternating
// buffers of a twentieth of a second, and posts each played stretch as a
// WM_SAMPLEBLOCK; a count-0 block marks the end of the data. A file whose data
// holds no whole frame plays nothing: it posts only its WM_STREAMSTART (total 0,
// buffer bytes 0) and leaves the player idle.
//
// Threads: open and close run on the window thread. The notification function
// only records each returned buffer for the worker, which converts and posts it,
// refills it from the file and queues it again. The worker starts after open has
// filled and queued both buffers, and close ends it before it resets the device,
// so the file, remaining and the queue are only ever used by one thread at a time.
#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

#include "audio/buffer_worker.h"
#include "audio/wav_reader.h"

class WavePlayer {
public:
    // 0 on success, or when a file is already playing (then nothing changes);
    // -1 to -5 and -8 from the reader, WAVE_OUT_FAILED (-6) when the output device refuses.
    int open();
    // Stops playback and releases everything; nothing when idle.
    void close();
    bool isPlaying() const { return device != nullptr; }
    // The playing file's sample rate (its format record's nSamplesPerSec).
    uint32_t sampleRate() const { return file.layout.sampleRate; }

private:
    static void CALLBACK notify(HWAVEOUT device, UINT message, DWORD_PTR player, DWORD_PTR header, DWORD_PTR);
    static void bufferDone(void* player, WAVEHDR& header);
    int failOpen();
    void refill(WAVEHDR& header);
    uint32_t postBlock(const WAVEHDR& header);

    HWAVEOUT device = nullptr;  // set while a file plays
    WavFile file;               // standing in its data chunk; holds the format record
    uint32_t remaining = 0;     // bytes of the data chunk not yet read
    uint32_t bufferSize = 0;    // bytes per buffer
    WAVEHDR headers[2] = {};
    BufferWorker worker;
};

extern WavePlayer wavePlayer;
