#pragma once
// The project's own tone generator: sums of sines, DTMF key sequences, noise,
// and WAV files of them. Amplitudes are in 8-bit sample units (128 = full scale:
// a sine of amplitude 128 is 0 dBFS).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/wav_bytes.h"

struct Tone {
    double frequency;
    double amplitude;
    double phase = 0;  // radians at sample 0
};

// One key's tones: each group's amplitude and relative frequency offset
// (0.015 = 1.5 % high), and a silent break inside the tone during which both
// tones run on unheard, so the tone resumes in phase.
struct KeyShape {
    double lowAmplitude = 60;
    double highAmplitude = 60;
    double lowOffset = 0;
    double highOffset = 0;
    size_t breakStart = 0;  // samples from the tone's start
    size_t breakLength = 0;
};

// The amplitude of a sine at a level in dBFS.
double amplitudeOfDbfs(double dbfs);

class Signal {
public:
    explicit Signal(uint32_t rate) : rate(rate) {}

    uint32_t sampleRate() const { return rate; }
    size_t length() const { return values.size(); }
    const std::vector<double>& samples() const { return values; }

    // Appends count samples of the tones' sum (nothing else for silence).
    void appendTones(size_t count, const std::vector<Tone>& tones);
    void appendSilence(size_t count) { values.resize(values.size() + count, 0.0); }
    void appendSamples(const std::vector<double>& more) { values.insert(values.end(), more.begin(), more.end()); }
    // Keeps the first count samples (a signal cut off).
    void truncate(size_t count) { if (count < values.size()) values.resize(count); }
    // Silences count samples from start on (those that exist).
    void silence(size_t start, size_t count) {
        for (size_t n = start; n < start + count && n < values.size(); ++n) values[n] = 0;
    }
    // Appends a key's low and high tone, each at the given amplitude.
    // Returns false for a character that is not one of "123456789*0#ABCD".
    bool appendKey(char key, size_t count, double amplitude);
    bool appendKey(char key, size_t count, const KeyShape& shape);
    // Adds uniform noise of the given peak amplitude, from a fixed-seed generator.
    void addNoise(double amplitude, uint32_t seed);
    // Adds white Gaussian noise of the given RMS, from a fixed-seed generator.
    void addGaussianNoise(double rms, uint32_t seed);

    // Samples rounded to signed 8-bit (floor(v + 1/2), clamped).
    std::vector<int8_t> toInt8() const;
    // Samples as floats of full scale 1, clipped to [-1, 1) as a file would clip them.
    std::vector<float> toFloat() const;

private:
    uint32_t rate;
    std::vector<double> values;
};

// The two frequencies of a key of "123456789*0#ABCD" (A to D: 1633 Hz with the
// four low tones); false for any other character.
bool keyFrequencies(char key, double& low, double& high);

struct WavLayout {
    uint32_t sampleRate = 8000;
    uint16_t bitsPerSample = 8;  // 8 (unsigned) or 16 (signed little-endian); 8 for µ-law
    uint16_t channels = 1;       // every channel carries the same signal
    bool muLaw = false;          // G.711 µ-law (format tag 7) in place of PCM
};

// The G.711 µ-law code of a linear 16-bit sample.
uint8_t muLawCode(int32_t linear);

// The bytes of a canonical PCM WAV file ("RIFF", "fmt ", "data") of the signal.
std::vector<uint8_t> wavFileBytes(const Signal& signal, const WavLayout& layout);
