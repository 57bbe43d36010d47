#include "tools/tone_generator.h"

#include <cmath>
#include <cstdio>

#include "tools/wav_bytes.h"

static const double PI = 3.14159265358979323846;

void Signal::appendTones(size_t count, const std::vector<Tone>& tones) {
    size_t start = values.size();
    values.resize(start + count, 0.0);
    for (const Tone& tone : tones) {
        double step = 2 * PI * tone.frequency / rate;
        for (size_t n = 0; n < count; ++n)
            values[start + n] += tone.amplitude * std::sin(tone.phase + step * double(n));
    }
}

bool keyFrequencies(char key, double& low, double& high) {
    static const char keys[] = "123456789*0#";
    static const double lows[] = {697, 770, 852, 941};
    static const double highs[] = {1209, 1336, 1477};
    for (int position = 0; position < 12; ++position) {
        if (keys[position] != key) continue;
        low = lows[position / 3];
        high = highs[position % 3];
        return true;
    }
    return false;
}

bool Signal::appendKey(char key, size_t count, double amplitude) {
    double low, high;
    if (!keyFrequencies(key, low, high)) return false;
    appendTones(count, {{low, amplitude}, {high, amplitude}});
    return true;
}

void Signal::addNoise(double amplitude, uint32_t seed) {
    uint32_t state = seed ? seed : 1;
    for (double& v : values) {
        // xorshift32: the same noise on every platform, unlike rand().
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        v += amplitude * (double(state) / 2147483648.0 - 1.0);
    }
}

static int clampRound(double v, int lowest, int highest) {
    double r = std::floor(v + 0.5);
    if (r < lowest) return lowest;
    if (r > highest) return highest;
    return int(r);
}

std::vector<int8_t> Signal::toInt8() const {
    std::vector<int8_t> out(values.size());
    for (size_t n = 0; n < values.size(); ++n) out[n] = int8_t(clampRound(values[n], -128, 127));
    return out;
}

std::vector<uint8_t> wavFileBytes(const Signal& signal, const WavLayout& layout) {
    uint32_t frameBytes = layout.channels * (layout.bitsPerSample / 8);
    Bytes data;
    data.reserve(signal.length() * frameBytes);
    for (double v : signal.samples()) {
        for (uint16_t c = 0; c < layout.channels; ++c) {
            if (layout.bitsPerSample == 8) {
                data.push_back(uint8_t(clampRound(v, -128, 127) + 128));
            } else {
                uint16_t sample = uint16_t(clampRound(v * 256, -32768, 32767));
                data.push_back(uint8_t(sample));
                data.push_back(uint8_t(sample >> 8));
            }
        }
    }
    return waveFile(pcmFormat(layout.channels, layout.sampleRate, layout.bitsPerSample), data);
}
