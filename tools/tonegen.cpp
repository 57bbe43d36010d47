// tonegen: writes a WAV file of DTMF keys separated by silence, for fixtures and samples.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/tone_generator.h"

static void usage() {
    std::fputs(
        "usage: tonegen [options] OUT.wav KEYS\n"
        "  KEYS        characters of 123456789*0#ABCD; a '.' is one more gap of silence\n"
        "  --rate HZ       sample rate (8000)\n"
        "  --bits 8|16     bits per sample (8)\n"
        "  --channels N    channels, each the same signal (1)\n"
        "  --amplitude A   per tone, in 8-bit units (60)\n"
        "  --tone-ms MS    length of each key (100)\n"
        "  --gap-ms MS     silence before each key and at the end (100)\n"
        "  --noise A       peak of added uniform noise, 8-bit units (0)\n"
        "  --seed N        noise seed (1)\n"
        "  --level-dbfs L  per tone in dBFS (0 dBFS: a full-scale sine), in place of --amplitude\n"
        "  --twist-db T    the high tone T dB stronger than the low one (0)\n"
        "  --low-offset P  the low tone P percent off its frequency (0)\n"
        "  --high-offset P the high tone P percent off its frequency (0)\n"
        "  --break-ms MS   a silent break of MS in the middle of each tone (0)\n"
        "  --snr-db S      white Gaussian noise, S dB below the tones' power in 0-4 kHz\n",
        stderr);
}

int main(int argc, char** argv) {
    WavLayout layout;
    double amplitude = 60, noise = 0;
    unsigned toneMs = 100, gapMs = 100, seed = 1;
    double levelDbfs = 1, twistDb = 0, lowOffset = 0, highOffset = 0, breakMs = 0, snrDb = 0;
    bool level = false, snr = false;
    int i = 1;
    for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
        const char* name = argv[i];
        unsigned long value = std::strtoul(argv[i + 1], nullptr, 10);
        if (!std::strcmp(name, "--rate")) layout.sampleRate = uint32_t(value);
        else if (!std::strcmp(name, "--bits")) layout.bitsPerSample = uint16_t(value);
        else if (!std::strcmp(name, "--channels")) layout.channels = uint16_t(value);
        else if (!std::strcmp(name, "--amplitude")) amplitude = std::atof(argv[i + 1]);
        else if (!std::strcmp(name, "--tone-ms")) toneMs = unsigned(value);
        else if (!std::strcmp(name, "--gap-ms")) gapMs = unsigned(value);
        else if (!std::strcmp(name, "--noise")) noise = std::atof(argv[i + 1]);
        else if (!std::strcmp(name, "--seed")) seed = unsigned(value);
        else if (!std::strcmp(name, "--level-dbfs")) levelDbfs = std::atof(argv[i + 1]), level = true;
        else if (!std::strcmp(name, "--twist-db")) twistDb = std::atof(argv[i + 1]);
        else if (!std::strcmp(name, "--low-offset")) lowOffset = std::atof(argv[i + 1]) / 100;
        else if (!std::strcmp(name, "--high-offset")) highOffset = std::atof(argv[i + 1]) / 100;
        else if (!std::strcmp(name, "--break-ms")) breakMs = std::atof(argv[i + 1]);
        else if (!std::strcmp(name, "--snr-db")) snrDb = std::atof(argv[i + 1]), snr = true;
        else { usage(); return 2; }
    }
    bool layoutOk = (layout.bitsPerSample == 8 || layout.bitsPerSample == 16) && layout.channels >= 1 &&
                    layout.sampleRate >= 1000;
    if (argc - i != 2 || !layoutOk) {
        usage();
        return 2;
    }
    const char* path = argv[i];
    const char* keys = argv[i + 1];

    Signal signal(layout.sampleRate);
    size_t toneSamples = size_t(layout.sampleRate) * toneMs / 1000;
    size_t gapSamples = size_t(layout.sampleRate) * gapMs / 1000;
    KeyShape shape;
    shape.lowAmplitude = level ? amplitudeOfDbfs(levelDbfs) : amplitude;
    shape.highAmplitude = shape.lowAmplitude * std::pow(10.0, twistDb / 20);
    shape.lowOffset = lowOffset;
    shape.highOffset = highOffset;
    shape.breakLength = size_t(std::lround(breakMs * layout.sampleRate / 1000));
    shape.breakStart = shape.breakLength < toneSamples ? (toneSamples - shape.breakLength) / 2 : 0;
    for (const char* k = keys; *k; ++k) {
        signal.appendSilence(gapSamples);
        if (*k == '.') continue;
        if (!signal.appendKey(*k, toneSamples, shape)) {
            std::fprintf(stderr, "tonegen: not a key: '%c'\n", *k);
            return 2;
        }
    }
    signal.appendSilence(gapSamples);
    if (noise > 0) signal.addNoise(noise, seed);
    if (snr) {
        // White noise spreads its power over 0 to rate/2; the SNR counts 0-4 kHz.
        double tonePower = (shape.lowAmplitude * shape.lowAmplitude + shape.highAmplitude * shape.highAmplitude) / 2;
        double band = layout.sampleRate / 2.0 > 4000 ? layout.sampleRate / 2.0 / 4000 : 1;
        signal.addGaussianNoise(std::sqrt(tonePower / std::pow(10.0, snrDb / 10) * band), seed);
    }

    if (!writeFile(path, wavFileBytes(signal, layout))) {
        std::fprintf(stderr, "tonegen: cannot write %s\n", path);
        return 1;
    }
    return 0;
}
