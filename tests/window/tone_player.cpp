#include "tests/window/tone_player.h"

#include <windows.h>
#include <mmsystem.h>

#include <cmath>
#include <vector>

#include "audio/pcm16_mono_format.h"
#include "tools/tone_generator.h"

bool playKeys(const std::string& keys, unsigned toneMs, unsigned gapMs) {
    const uint32_t rate = 8000;
    Signal signal(rate);
    for (char key : keys) {
        signal.appendSilence(rate * gapMs / 1000);
        if (!signal.appendKey(key, rate * toneMs / 1000, 60.0)) return false;
    }
    signal.appendSilence(rate * gapMs / 1000);
    // The recorder keeps bits 4 to 11: sixteen times the 8-bit level.
    std::vector<int16_t> samples;
    for (double v : signal.samples()) samples.push_back(int16_t(std::floor(v * 16.0 + 0.5)));

    WAVEFORMATEX format = pcm16MonoFormat(rate);
    HWAVEOUT device = nullptr;
    if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) return false;
    WAVEHDR header = {};
    header.lpData = reinterpret_cast<LPSTR>(samples.data());
    header.dwBufferLength = DWORD(samples.size() * sizeof(int16_t));
    waveOutPrepareHeader(device, &header, sizeof header);
    bool ok = waveOutWrite(device, &header, sizeof header) == MMSYSERR_NOERROR;
    DWORD limit = GetTickCount() + DWORD(samples.size() / 8) + 5000;
    while (ok && !(header.dwFlags & WHDR_DONE) && GetTickCount() < limit) Sleep(10);
    waveOutReset(device);
    waveOutUnprepareHeader(device, &header, sizeof header);
    waveOutClose(device);
    return ok;
}
