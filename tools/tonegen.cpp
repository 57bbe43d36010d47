// tonegen: writes a WAV file of DTMF keys separated by silence, for fixtures and samples.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/tone_generator.h"

static void usage() {
    std::fputs(
        "usage: tonegen [options] OUT.wav KEYS\n"
        "  KEYS        characters of 123456789*0#; a '.' is one more gap of silence\n"
        "  --rate HZ       sample rate (8000)\n"
        "  --bits 8|16     bits per sample (8)\n"
        "  --channels N    channels, each the same signal (1)\n"
        "  --amplitude A   per tone, in 8-bit units (60)\n"
        "  --tone-ms MS    length of each key (100)\n"
        "  --gap-ms MS     silence before each key and at the end (100)\n"
        "  --noise A       peak of added uniform noise, 8-bit units (0)\n"
        "  --seed N        noise seed (1)\n",
        stderr);
}

int main(int argc, char** argv) {
    WavLayout layout;
    double amplitude = 60, noise = 0;
    unsigned toneMs = 100, gapMs = 100, seed = 1;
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
    for (const char* k = keys; *k; ++k) {
        signal.appendSilence(gapSamples);
        if (*k == '.') continue;
        if (!signal.appendKey(*k, toneSamples, amplitude)) {
            std::fprintf(stderr, "tonegen: not a key: '%c'\n", *k);
            return 2;
        }
    }
    signal.appendSilence(gapSamples);
    if (noise > 0) signal.addNoise(noise, seed);

    if (!writeFile(path, wavFileBytes(signal, layout))) {
        std::fprintf(stderr, "tonegen: cannot write %s\n", path);
        return 1;
    }
    return 0;
}
