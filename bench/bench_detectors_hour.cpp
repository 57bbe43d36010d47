// The grid detector and the q24 detector side by side on the same hour of audio:
// 100 ms of silence and 100 ms of the next key of "123456789*0#", in light
// uniform noise, segment after segment as bench/long_wav writes it. The grid
// detector takes it as the file player's signed 8-bit samples, the q24 detector
// as full-resolution floats. Arguments: the sample rate and the length in seconds
// (an hour at 8 kHz; ten minutes at 44.1 kHz, to keep the floats in memory).
#include <benchmark/benchmark.h>

#include <vector>

#include "analysis/messages.h"
#include "analysis/notification_queue.h"
#include "analysis/q24_detector.h"
#include "analysis/tone_detector.h"
#include "bench/count_samples.h"
#include "tools/tone_generator.h"

namespace {

struct Audio {
    uint32_t rate = 0;
    std::vector<int8_t> bytes;
    std::vector<float> floats;
};

// Made once per rate and length, segment by segment.
const Audio& audioOf(uint32_t rate, uint32_t seconds) {
    static Audio audio;
    if (audio.rate == rate && audio.bytes.size() == size_t(rate) * seconds) return audio;
    audio.rate = rate;
    audio.bytes.clear();
    audio.floats.clear();
    static const char KEYS[] = "123456789*0#";
    size_t half = rate / 10;
    for (size_t s = 0; audio.bytes.size() < size_t(rate) * seconds; ++s) {
        Signal segment(rate);
        segment.appendSilence(half);
        segment.appendKey(KEYS[s % 12], half, 50);
        segment.addNoise(6, uint32_t(s + 1));
        std::vector<int8_t> bytes = segment.toInt8();
        std::vector<float> floats = segment.toFloat();
        audio.bytes.insert(audio.bytes.end(), bytes.begin(), bytes.end());
        audio.floats.insert(audio.floats.end(), floats.begin(), floats.end());
    }
    audio.bytes.resize(size_t(rate) * seconds);
    audio.floats.resize(size_t(rate) * seconds);
    return audio;
}

void count(benchmark::State& state, const Audio& audio) { countSamples(state, audio.bytes.size(), audio.rate); }

void grid(benchmark::State& state) {
    const Audio& audio = audioOf(uint32_t(state.range(0)), uint32_t(state.range(1)));
    buildSineTable(SineTable);
    windowTable.build(ToneDetector::BLOCK_LENGTH);
    ToneDetector detector;
    detector.setRate(audio.rate);
    size_t blocks = 0;
    for (auto _ : state) {
        for (size_t n = 0; n < audio.bytes.size(); ++n) {
            detector.feed(audio.bytes[n]);
            // Taken as they come, so the queue stays small.
            Notification note;
            while (notificationQueue.take(note)) {
                releaseToneEnergies(reinterpret_cast<ToneEnergies*>(note.lParam));
                ++blocks;
            }
        }
    }
    benchmark::DoNotOptimize(blocks);
    count(state, audio);
}

void q24(benchmark::State& state) {
    const Audio& audio = audioOf(uint32_t(state.range(0)), uint32_t(state.range(1)));
    Q24Detector detector;
    detector.setRate(audio.rate);
    size_t presses = 0;
    for (auto _ : state) {
        detector.reset();
        // In buffers of a twentieth of a second, as zerbafon-decode reads them.
        size_t buffer = audio.rate / 20;
        for (size_t n = 0; n < audio.floats.size(); n += buffer) {
            detector.feed(audio.floats.data() + n, std::min(buffer, audio.floats.size() - n));
            presses += detector.presses().size();
            detector.clearPresses();
        }
        detector.finish();
        presses += detector.presses().size();
    }
    state.counters["presses"] = double(presses) / double(state.iterations());
    count(state, audio);
}

}  // namespace

BENCHMARK(grid)->Args({8000, 3600})->Args({44100, 600})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(q24)->Args({8000, 3600})->Args({44100, 600})->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
