/*
 * Builds signals as doubles in one growing vector and turns them into 8-bit samples, floats or WAV
 * bytes. The append methods lengthen the signal, while the noise methods add to the samples
 * already there, so noise comes after the last append if it is to cover everything. Sums may
 * exceed full scale until a conversion clips them.
 */
#include "tools/tone_generator.h"

#include <cmath>
#include <cstdio>

#include "tools/wav_bytes.h"

void Signal::appendTones(size_t count, const std::vector<Tone>& tones) {
    size_t start = values.size();
    // The new samples start at zero and each tone is added on top, with its phase counted from the
    // start of this stretch, not of the signal.
    values.resize(start + count, 0.0);
    for (const Tone& tone : tones) {
        double step = 2 * M_PI * tone.frequency / rate;
        for (size_t n = 0; n < count; ++n)
            values[start + n] += tone.amplitude * std::sin(tone.phase + step * double(n));
    }
}

bool keyFrequencies(char key, double& low, double& high) {
    static const char keys[] = "123456789*0#";
    static const char letters[] = "ABCD";
    static const double lows[] = {697, 770, 852, 941};
    static const double highs[] = {1209, 1336, 1477};
    for (int position = 0; position < 12; ++position) {
        if (keys[position] != key) continue;
        // The keys stand in keypad order, three to a row: '8' is at position 7, so row 2 and
        // column 1 give 852 and 1336 Hz.
        low = lows[position / 3];
        high = highs[position % 3];
        return true;
    }
    for (int row = 0; row < 4; ++row) {
        if (letters[row] != key) continue;
        low = lows[row];
        high = 1633;
        return true;
    }
    return false;
}

double amplitudeOfDbfs(double dbfs) { return 128.0 * std::pow(10.0, dbfs / 20); }

bool Signal::appendKey(char key, size_t count, double amplitude) {
    KeyShape shape;
    shape.lowAmplitude = shape.highAmplitude = amplitude;
    return appendKey(key, count, shape);
}

bool Signal::appendKey(char key, size_t count, const KeyShape& shape) {
    double low, high;
    // Checked before anything is appended, so an unknown key leaves the signal as it was.
    if (!keyFrequencies(key, low, high)) return false;
    size_t start = values.size();
    appendTones(count, {{low * (1 + shape.lowOffset), shape.lowAmplitude},
                        {high * (1 + shape.highOffset), shape.highAmplitude}});
    for (size_t n = shape.breakStart; n < shape.breakStart + shape.breakLength && n < count; ++n)
        values[start + n] = 0;
    return true;
}

void Signal::addNoise(double amplitude, uint32_t seed) {
    // A zero state would stay zero for ever under the shifts, so seed 0 gives the same noise as
    // seed 1.
    uint32_t state = seed ? seed : 1;
    for (double& v : values) {
        // xorshift32: the same noise on every platform, unlike rand().
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        v += amplitude * (double(state) / 2147483648.0 - 1.0);
    }
}

void Signal::addGaussianNoise(double rms, uint32_t seed) {
    uint32_t state = seed ? seed : 1;
    auto uniform = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (double(state) + 0.5) / 4294967296.0;  // in (0, 1): the logarithm below stays finite
    };
    // Box-Muller: two uniform numbers give two independent normal ones.
    for (size_t n = 0; n < values.size(); n += 2) {
        double radius = rms * std::sqrt(-2 * std::log(uniform()));
        double angle = 2 * M_PI * uniform();
        values[n] += radius * std::cos(angle);
        // With an odd length the last sine value has no sample and is dropped.
        if (n + 1 < values.size()) values[n + 1] += radius * std::sin(angle);
    }
}

static int clampRound(double v, int lowest, int highest) {
    double r = std::floor(v + 0.5);
    // Compared as doubles before the cast, so that a value beyond the range of int is clamped
    // rather than converted. Halves round upwards: 2.5 gives 3 and -2.5 gives -2.
    if (r < lowest) return lowest;
    if (r > highest) return highest;
    return int(r);
}

std::vector<int8_t> Signal::toInt8() const {
    std::vector<int8_t> out(values.size());
    for (size_t n = 0; n < values.size(); ++n) out[n] = int8_t(clampRound(values[n], -128, 127));
    return out;
}

uint8_t muLawCode(int32_t linear) {
    // Sign and magnitude; the magnitude is clipped, biased by 0x84 so that every
    // segment starts at a power of two, and coded as 3 bits of segment (the
    // highest set bit above bit 7) and the 4 bits after it; all bits inverted.
    const int32_t BIAS = 0x84, CLIP = 32635;
    uint8_t sign = linear < 0 ? 0x80 : 0;
    int32_t magnitude = linear < 0 ? -linear : linear;
    if (magnitude > CLIP) magnitude = CLIP;
    magnitude += BIAS;
    // Finds the segment from the top down. For 1000 the biased magnitude is 1132, whose highest
    // bit is 1024, so the segment is 3; the mantissa is 1132 >> 6 = 17, cut to 1, and 0x31
    // inverted gives 0xCE.
    int segment = 7;
    while (segment > 0 && !(magnitude & (0x80 << segment))) --segment;
    uint8_t mantissa = uint8_t((magnitude >> (segment + 3)) & 0x0F);
    return uint8_t(~(sign | segment << 4 | mantissa));
}

std::vector<float> Signal::toFloat() const {
    const float belowOne = 0.99999994f;  // the largest float under 1
    std::vector<float> out(values.size());
    for (size_t n = 0; n < values.size(); ++n) {
        float v = float(values[n] / 128);
        out[n] = v < -1 ? -1 : v > belowOne ? belowOne : v;
    }
    return out;
}

std::vector<uint8_t> wavFileBytes(const Signal& signal, const WavLayout& layout) {
    uint32_t frameBytes = layout.channels * (layout.bitsPerSample / 8);
    Bytes data;
    data.reserve(signal.length() * frameBytes);
    for (double v : signal.samples()) {
        for (uint16_t c = 0; c < layout.channels; ++c) {
            if (layout.muLaw) {
                // The factor 256 takes 8-bit units to 16-bit ones: 60 becomes 15360, while 128
                // would be 32768 and is clamped to 32767.
                data.push_back(muLawCode(clampRound(v * 256, -32768, 32767)));
            } else if (layout.bitsPerSample == 8) {
                // 8-bit WAV samples are unsigned, with silence at 128.
                data.push_back(uint8_t(clampRound(v, -128, 127) + 128));
            } else {
                uint16_t sample = uint16_t(clampRound(v * 256, -32768, 32767));
                data.push_back(uint8_t(sample));
                data.push_back(uint8_t(sample >> 8));
            }
        }
    }
    const uint32_t MULAW = 7;  // the format tag of G.711 µ-law
    Bytes format = layout.muLaw ? plainFormat(MULAW, layout.channels, layout.sampleRate, 8)
                                : pcmFormat(layout.channels, layout.sampleRate, layout.bitsPerSample);
    return waveFile(format, data);
}
