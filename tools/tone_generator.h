#pragma once
// The project's own tone generator: sums of sines, DTMF key sequences, noise,
// and WAV files of them. Amplitudes are in 8-bit sample units (127 = full scale).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/wav_bytes.h"

struct Tone {
    double frequency;
    double amplitude;
    double phase = 0;  // radians at sample 0
};

class Signal {
public:
    explicit Signal(uint32_t rate) : rate(rate) {}

    uint32_t sampleRate() const { return rate; }
    size_t length() const { return values.size(); }
    const std::vector<double>& samples() const { return values; }

    // Appends count samples of the tones' sum (nothing else for silence).
    void appendTones(size_t count, const std::vector<Tone>& tones);
    void appendSilence(size_t count) { values.resize(values.size() + count, 0.0); }
    // Appends a key's low and high tone, each at the given amplitude.
    // Returns false for a character that is not one of "123456789*0#".
    bool appendKey(char key, size_t count, double amplitude);
    // Adds uniform noise of the given peak amplitude, from a fixed-seed generator.
    void addNoise(double amplitude, uint32_t seed);

    // Samples rounded to signed 8-bit (floor(v + 1/2), clamped).
    std::vector<int8_t> toInt8() const;

private:
    uint32_t rate;
    std::vector<double> values;
};

// The two frequencies of a key of "123456789*0#"; false for any other character.
bool keyFrequencies(char key, double& low, double& high);

struct WavLayout {
    uint32_t sampleRate = 8000;
    uint16_t bitsPerSample = 8;  // 8 (unsigned) or 16 (signed little-endian)
    uint16_t channels = 1;       // every channel carries the same signal
};

// The bytes of a canonical PCM WAV file ("RIFF", "fmt ", "data") of the signal.
std::vector<uint8_t> wavFileBytes(const Signal& signal, const WavLayout& layout);
