// tonegen: writes a WAV file of DTMF keys separated by silence, and of FSK
// caller-ID messages after them, for fixtures and samples.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tools/clip_modulator.h"
#include "tools/tone_generator.h"

// Goes to stderr. Main calls it for arguments it cannot use and then returns 2; 1 is left for a
// file that cannot be written.
static void usage() {
    std::fputs(
        "usage: tonegen [options] OUT.wav [KEYS]\n"
        "  KEYS        characters of 123456789*0#ABCD; a '.' is one more gap of silence\n"
        "              (may be left out when there are --clip messages)\n"
        "  --rate HZ       sample rate (8000)\n"
        "  --bits 8|16     bits per sample (8)\n"
        "  --channels N    channels, each the same signal (1)\n"
        "  --encoding pcm|mulaw  sample encoding (pcm; mulaw is 8 bits)\n"
        "  --amplitude A   per tone, in 8-bit units (60)\n"
        "  --tone-ms MS    length of each key (100)\n"
        "  --gap-ms MS     silence before each key and message, and at the end (100)\n"
        "  --noise A       peak of added uniform noise, 8-bit units (0)\n"
        "  --seed N        noise seed (1)\n"
        "  --level-dbfs L  per tone in dBFS (0 dBFS: a full-scale sine), in place of --amplitude\n"
        "  --twist-db T    the high tone T dB stronger than the low one (0)\n"
        "  --low-offset P  the low tone P percent off its frequency (0)\n"
        "  --high-offset P the high tone P percent off its frequency (0)\n"
        "  --break-ms MS   a silent break of MS in the middle of each tone (0)\n"
        "  --snr-db S      white Gaussian noise, S dB below the tones' power in 0-4 kHz\n"
        "                  (with --clip: below the power of the FSK tone)\n"
        "  --clip MOD:HEX  after the keys, an FSK caller-ID message: MOD bell202 or v23,\n"
        "                  HEX its type and body (length and checksum are added); repeatable\n"
        "  --checksum-offset N  added to every message's checksum (0)\n"
        "  --seizure-bits N     channel seizure before each message (300)\n"
        "  --mark-bits N        mark signal before each message (180)\n"
        "  --cut-ms MS     cut the signal off after MS milliseconds\n"
        "  --lead-ms MS    silence at the very start (0)\n"
        "  --ringback-ms MS  a ringback burst (440 + 480 Hz) after the lead (0: none)\n"
        "  --cas-ms MS     then the call-waiting alert, 2130 + 2750 Hz (0: none); the keys\n"
        "                  and messages follow, each after its gap\n"
        "  --baud-offset P the FSK bit rate P percent off 1200 baud (0)\n"
        "  --fsk-offset P  both FSK tones P percent off their frequencies (0)\n"
        "  --drop MS:LEN   silence in place of LEN ms of the signal from MS ms on, as a\n"
        "                  lost frame (repeatable; applied before the noise)\n",
        stderr);
}

// Filled by parseClip, which takes at least one byte; main relies on that when it reads bytes[0]
// as the type.
struct ClipRequest {
    FskModulation modulation;
    std::vector<uint8_t> bytes;  // type and body
};

// Splits the text at its first colon into modulation and hex digits, with spaces between digits
// ignored: "v23:80 02" gives FSK_V23 and the bytes 0x80 and 0x02. Bytes are appended, so clip has
// to come in empty; after false it may be half filled.
static bool parseClip(const char* text, ClipRequest& clip) {
    const char* colon = std::strchr(text, ':');
    if (!colon) return false;
    std::string name(text, colon);
    if (name == "bell202") clip.modulation = FSK_BELL202;
    else if (name == "v23") clip.modulation = FSK_V23;
    else return false;
    std::string hex;
    for (const char* p = colon + 1; *p; ++p)
        if (*p != ' ') hex += *p;
    if (hex.size() < 2 || hex.size() % 2) return false;
    for (size_t k = 0; k < hex.size(); k += 2) {
        char* end = nullptr;
        std::string pair = hex.substr(k, 2);
        unsigned long value = std::strtoul(pair.c_str(), &end, 16);
        if (*end) return false;
        clip.bytes.push_back(uint8_t(value));
    }
    return true;
}

int main(int argc, char** argv) {
    WavLayout layout;
    double amplitude = 60, noise = 0;
    unsigned toneMs = 100, gapMs = 100, seed = 1;
    double levelDbfs = 1, twistDb = 0, lowOffset = 0, highOffset = 0, breakMs = 0, snrDb = 0;
    // Record that the option was given, since 0 dB is a valid value for both and cannot stand for
    // absence.
    bool level = false, snr = false;
    long cutMs = -1;
    double leadMs = 0, ringbackMs = 0, casMs = 0;
    std::vector<std::pair<double, double>> drops;
    int checksumOffset = 0;
    FskFraming framing;
    std::vector<ClipRequest> clips;
    int i = 1;
    // Options come in pairs of name and value, so i moves by two and i + 1 has to exist. The first
    // argument without leading dashes ends the options, and what follows is positional.
    for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
        const char* name = argv[i];
        const char* text = argv[i + 1];
        unsigned long value = std::strtoul(text, nullptr, 10);
        // A name that no branch takes ends in the usage text, and so does a known one whose value
        // its branch refuses: an encoding other than mulaw or pcm, or a drop without a colon.
        // Given twice, an option keeps its last value, except for --drop and --clip, which
        // collect. Percentages are stored as fractions, 1.5 as 0.015.
        if (!std::strcmp(name, "--rate")) layout.sampleRate = uint32_t(value);
        else if (!std::strcmp(name, "--bits")) layout.bitsPerSample = uint16_t(value);
        else if (!std::strcmp(name, "--channels")) layout.channels = uint16_t(value);
        else if (!std::strcmp(name, "--encoding") && !std::strcmp(text, "mulaw")) layout.muLaw = true;
        else if (!std::strcmp(name, "--encoding") && !std::strcmp(text, "pcm")) layout.muLaw = false;
        else if (!std::strcmp(name, "--amplitude")) amplitude = std::atof(text);
        else if (!std::strcmp(name, "--tone-ms")) toneMs = unsigned(value);
        else if (!std::strcmp(name, "--gap-ms")) gapMs = unsigned(value);
        else if (!std::strcmp(name, "--noise")) noise = std::atof(text);
        else if (!std::strcmp(name, "--seed")) seed = unsigned(value);
        else if (!std::strcmp(name, "--level-dbfs")) levelDbfs = std::atof(text), level = true;
        else if (!std::strcmp(name, "--twist-db")) twistDb = std::atof(text);
        else if (!std::strcmp(name, "--low-offset")) lowOffset = std::atof(text) / 100;
        else if (!std::strcmp(name, "--high-offset")) highOffset = std::atof(text) / 100;
        else if (!std::strcmp(name, "--break-ms")) breakMs = std::atof(text);
        else if (!std::strcmp(name, "--snr-db")) snrDb = std::atof(text), snr = true;
        else if (!std::strcmp(name, "--checksum-offset")) checksumOffset = std::atoi(text);
        else if (!std::strcmp(name, "--seizure-bits")) framing.seizureBits = uint32_t(value);
        else if (!std::strcmp(name, "--mark-bits")) framing.markBits = uint32_t(value);
        else if (!std::strcmp(name, "--cut-ms")) cutMs = long(value);
        else if (!std::strcmp(name, "--lead-ms")) leadMs = std::atof(text);
        else if (!std::strcmp(name, "--ringback-ms")) ringbackMs = std::atof(text);
        else if (!std::strcmp(name, "--cas-ms")) casMs = std::atof(text);
        else if (!std::strcmp(name, "--baud-offset")) framing.baudOffset = std::atof(text) / 100;
        else if (!std::strcmp(name, "--fsk-offset")) framing.toneOffset = std::atof(text) / 100;
        else if (!std::strcmp(name, "--drop") && std::strchr(text, ':'))
            drops.push_back({std::atof(text), std::atof(std::strchr(text, ':') + 1)});
        else if (!std::strcmp(name, "--clip")) {
            ClipRequest clip;
            if (!parseClip(text, clip)) { usage(); return 2; }
            clips.push_back(clip);
        } else { usage(); return 2; }
    }
    // Checked after the loop because --bits and --encoding may come in either order. Text that is
    // not a number was read as 0, which fails here for the rate, the bits and the channels.
    bool layoutOk = (layout.bitsPerSample == 8 || (layout.bitsPerSample == 16 && !layout.muLaw)) &&
                    layout.channels >= 1 && layout.sampleRate >= 1000;
    int positional = argc - i;
    if (!layoutOk || positional < 1 || positional > 2 || (positional == 1 && clips.empty())) {
        usage();
        return 2;
    }
    const char* path = argv[i];
    const char* keys = positional == 2 ? argv[i + 1] : "";

    Signal signal(layout.sampleRate);
    size_t toneSamples = size_t(layout.sampleRate) * toneMs / 1000;
    size_t gapSamples = size_t(layout.sampleRate) * gapMs / 1000;
    KeyShape shape;
    // A level in dBFS wins over --amplitude wherever it stands on the command line.
    shape.lowAmplitude = level ? amplitudeOfDbfs(levelDbfs) : amplitude;
    // With --twist-db 6 the factor is about 1.995, so a low tone of 60 gets a high tone of about
    // 119.7.
    shape.highAmplitude = shape.lowAmplitude * std::pow(10.0, twistDb / 20);
    shape.lowOffset = lowOffset;
    shape.highOffset = highOffset;
    shape.breakLength = size_t(std::lround(breakMs * layout.sampleRate / 1000));
    // Centres the break: 160 samples in a tone of 800 start at 320. A break at least as long as
    // the tone starts at 0 and silences all of it, and the unsigned subtraction cannot wrap.
    shape.breakStart = shape.breakLength < toneSamples ? (toneSamples - shape.breakLength) / 2 : 0;
    auto samplesOf = [&](double ms) { return size_t(std::lround(ms * layout.sampleRate / 1000)); };
    signal.appendSilence(samplesOf(leadMs));
    // What a line may carry before the caller ID: ringback, then the call-waiting
    // alert, each tone at the keys' low-tone amplitude.
    const double alerts[2][3] = {{ringbackMs, 440, 480}, {casMs, 2130, 2750}};
    for (const auto& alert : alerts) {
        if (alert[0] <= 0) continue;
        signal.appendTones(samplesOf(alert[0]), {{alert[1], shape.lowAmplitude}, {alert[2], shape.lowAmplitude}});
    }
    for (const char* k = keys; *k; ++k) {
        signal.appendSilence(gapSamples);
        // The gap has already been added, so a dot is one gap alone: "1.2" has two gaps between
        // its keys.
        if (*k == '.') continue;
        if (!signal.appendKey(*k, toneSamples, shape)) {
            std::fprintf(stderr, "tonegen: not a key: '%c'\n", *k);
            return 2;
        }
    }
    // The FSK tone has the low tone's amplitude.
    for (const ClipRequest& clip : clips) {
        signal.appendSilence(gapSamples);
        std::vector<uint8_t> body(clip.bytes.begin() + 1, clip.bytes.end());
        std::vector<uint8_t> message = clipMessage(clip.bytes[0], body);
        // The offset lands on the last byte of the message and wraps at 256, so 0xFF with an
        // offset of 1 becomes 0x00.
        message.back() = uint8_t(message.back() + checksumOffset);
        appendFsk(signal, clip.modulation, message, shape.lowAmplitude, framing);
    }
    signal.appendSilence(gapSamples);
    // The cut comes after the closing gap and counts from the start of the signal, lead included;
    // a length beyond the end changes nothing.
    if (cutMs >= 0) signal.truncate(size_t(double(cutMs) * layout.sampleRate / 1000));
    // Runs after the cut and ahead of the noise, so noise that is asked for still runs through the
    // dropped stretches.
    for (const auto& drop : drops) signal.silence(samplesOf(drop.first), samplesOf(drop.second));
    if (noise > 0) signal.addNoise(noise, seed);
    if (snr) {
        // White noise spreads its power over 0 to rate/2; the SNR counts 0-4 kHz.
        double low = shape.lowAmplitude * shape.lowAmplitude, high = shape.highAmplitude * shape.highAmplitude;
        // A sine of amplitude A has the power A²/2, and the powers of a key's two tones add up. As
        // soon as there is a message, the FSK tone alone is the reference, even if keys were
        // written as well.
        double tonePower = clips.empty() ? (low + high) / 2 : low / 2;
        double band = layout.sampleRate / 2.0 > 4000 ? layout.sampleRate / 2.0 / 4000 : 1;
        // Two tones of 60 have a power of 3600, so 20 dB asks for a noise power of 36, an RMS of
        // 6, at 8000 Hz. At 16000 Hz half the noise lies above 4 kHz, so the total is doubled and
        // the RMS is about 8.49.
        signal.addGaussianNoise(std::sqrt(tonePower / std::pow(10.0, snrDb / 10) * band), seed);
    }

    if (!writeFile(path, wavFileBytes(signal, layout))) {
        std::fprintf(stderr, "tonegen: cannot write %s\n", path);
        return 1;
    }
    return 0;
}
