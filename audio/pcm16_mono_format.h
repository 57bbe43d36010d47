#pragma once
// The format record of 16-bit mono PCM at a rate, as the sound devices take it.
#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

inline WAVEFORMATEX pcm16MonoFormat(uint32_t rate) {
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = rate;
    format.nAvgBytesPerSec = 2 * rate;
    format.nBlockAlign = 2;
    format.wBitsPerSample = 16;
    format.cbSize = 0;
    return format;
}
