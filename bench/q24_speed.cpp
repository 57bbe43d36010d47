// The q24 detector's speed on one core, as zerbafon-decode runs it: 16-bit PCM
// bytes converted a twentieth of a second at a time (convertFramesToFloat, the
// first channel) and fed to the detector. An hour of 8 kHz mono and ten minutes
// of 44.1 kHz stereo (to keep the bytes in memory), 100 ms of silence and 100 ms
// of the next key of "123456789*0#" in light noise, segment after segment, as
// bench/bench_detectors_hour makes them; the second channel holds noise alone.
// Every kernel set the processor has, the best of three runs each, and one table
// with the goals; `q24_speed RUNS [RATE]` takes the best of RUNS, the median in
// brackets, of the input at RATE alone (to compare builds in turn on a busy
// machine). The peer decoder the goals were set against is not run here:
// the project runs no other decoder.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "analysis/q24_detector.h"
#include "audio/sample_conversion.h"
#include "tools/tone_generator.h"

namespace {

struct Input {
    const char* name;
    const char* unit;
    uint32_t rate, channels, seconds;
    double goal;  // M frames per second
};

const Input INPUTS[] = {
    {"8 kHz 16-bit mono, 1 h", "M samples/s", 8000, 1, 3600, 150},
    {"44.1 kHz 16-bit stereo, 10 min", "M frames/s", 44100, 2, 600, 200},
};

int16_t sample16(double v) { return int16_t(std::min(32767.0, std::max(-32768.0, std::floor(v * 256 + 0.5)))); }

std::vector<uint8_t> bytesOf(const Input& input) {
    static const char KEYS[] = "123456789*0#";
    size_t frames = size_t(input.rate) * input.seconds, half = input.rate / 10;
    std::vector<uint8_t> bytes;
    bytes.reserve(frames * 2 * input.channels);
    for (size_t s = 0; bytes.size() < frames * 2 * input.channels; ++s) {
        Signal segment(input.rate), other(input.rate);
        segment.appendSilence(half);
        segment.appendKey(KEYS[s % 12], half, 50);
        segment.addNoise(6, uint32_t(s + 1));
        other.appendSilence(2 * half);
        other.addNoise(20, uint32_t(s + 100000));
        for (size_t n = 0; n < segment.length(); ++n) {
            for (uint32_t c = 0; c < input.channels; ++c) {
                int16_t v = sample16(c == 0 ? segment.samples()[n] : other.samples()[n]);
                bytes.push_back(uint8_t(v & 0xFF));
                bytes.push_back(uint8_t((v >> 8) & 0xFF));
            }
        }
    }
    bytes.resize(frames * 2 * input.channels);
    return bytes;
}

// Seconds for one pass, and the presses it found.
double decodeOnce(const Input& input, const std::vector<uint8_t>& bytes, const Q24Kernels& kernels, size_t& presses) {
    SampleLayout layout;
    describeRawSamples("s16le", input.rate, input.channels, layout);
    std::vector<float> floats(layout.bufferSize / layout.frameSize);
    Q24Detector detector;
    detector.useKernels(kernels);
    detector.setRate(input.rate);
    presses = 0;
    auto start = std::chrono::steady_clock::now();
    for (size_t at = 0; at < bytes.size(); at += layout.bufferSize) {
        uint32_t length = uint32_t(std::min<size_t>(layout.bufferSize, bytes.size() - at));
        uint32_t count = convertFramesToFloat(layout, bytes.data() + at, length, floats.data());
        detector.feed(floats.data(), count);
        presses += detector.presses().size();
        detector.clearPresses();
    }
    detector.finish();
    presses += detector.presses().size();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const uint32_t onlyRate = argc > 2 ? uint32_t(std::atoi(argv[2])) : 0;
    std::printf("q24 on one core: M frames per second, the best of %d runs, the median in brackets (presses found)\n\n",
                runs);
    std::printf("| input | goal |");
    for (const Q24Kernels* set : Q24KernelSets)
        if (set->available()) std::printf(" %s | %s / goal |", set->name, set->name);
    std::printf(" peer |\n|---|---|");
    for (const Q24Kernels* set : Q24KernelSets)
        if (set->available()) std::printf("---|---|");
    std::printf("---|\n");
    for (const Input& input : INPUTS) {
        if (onlyRate != 0 && input.rate != onlyRate) continue;
        std::vector<uint8_t> bytes = bytesOf(input);
        double frames = double(input.rate) * input.seconds;
        std::printf("| %s, %s | %.0f |", input.name, input.unit, input.goal);
        for (const Q24Kernels* set : Q24KernelSets) {
            if (!set->available()) continue;
            std::vector<double> seconds;
            size_t presses = 0;
            for (int run = 0; run < runs; ++run) seconds.push_back(decodeOnce(input, bytes, *set, presses));
            std::sort(seconds.begin(), seconds.end());
            double speed = frames / seconds.front() / 1e6, median = frames / seconds[seconds.size() / 2] / 1e6;
            std::printf(" %.1f [%.1f] (%zu) | %.2f |", speed, median, presses, speed / input.goal);
        }
        std::printf(" not run here |\n");
        std::fflush(stdout);
    }
    return 0;
}
