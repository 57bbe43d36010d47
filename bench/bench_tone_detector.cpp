// Throughput of the grid detector on keys in noise, at 8 kHz and (averaged down)
// 44.1 kHz: ToneDetector::feed sample by sample as the window feeds it, and
// feedBuffer over buffers of 16 whole blocks as zerbafon-decode feeds it.
#include <benchmark/benchmark.h>

#include <vector>

#include "analysis/messages.h"
#include "analysis/notification_queue.h"
#include "analysis/tone_detector.h"
#include "analysis/tone_rows.h"
#include "tools/tone_generator.h"

static std::vector<int8_t> keysInNoise(uint32_t rate) {
    Signal signal(rate);
    for (char key : std::string("0123456789*#")) {
        signal.appendSilence(rate / 20);
        signal.appendKey(key, rate / 10, 50);
    }
    signal.addNoise(10, 3);
    return signal.toInt8();
}

static void drainQueue() {
    Notification n;
    while (notificationQueue.take(n)) releaseToneEnergies(reinterpret_cast<ToneEnergies*>(n.lParam));
}

static void countSamples(benchmark::State& state, uint32_t rate, size_t samples) {
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(samples));
    state.counters["x_realtime"] =
        benchmark::Counter(double(state.iterations()) * double(samples) / rate, benchmark::Counter::kIsRate);
}

// The tables as the window builds them, and a detector at this rate.
static void prepare(ToneDetector& detector, uint32_t rate) {
    buildSineTable(SineTable);
    windowTable.build(ToneDetector::BLOCK_LENGTH);
    detector.setRate(rate);
}

static void feed(benchmark::State& state) {
    uint32_t rate = uint32_t(state.range(0));
    ToneDetector detector;
    prepare(detector, rate);
    std::vector<int8_t> samples = keysInNoise(rate);
    for (auto _ : state) {
        for (int8_t x : samples) detector.feed(x);
        drainQueue();
    }
    countSamples(state, rate, samples.size());
}
BENCHMARK(feed)->Arg(8000)->Arg(44100)->Unit(benchmark::kMicrosecond);

static void feedBuffer(benchmark::State& state) {
    uint32_t rate = uint32_t(state.range(0));
    ToneDetector detector;
    prepare(detector, rate);
    ToneRows rows;
    rows.build(detector.allIncrements());
    std::vector<int8_t> samples = keysInNoise(rate);
    const size_t buffer = 16 * ToneDetector::BLOCK_LENGTH * detector.groupSize();
    std::vector<ToneEnergies> blocks(detector.blocksIn(buffer));
    for (auto _ : state) {
        for (size_t at = 0; at < samples.size(); at += buffer) {
            size_t n = samples.size() - at < buffer ? samples.size() - at : buffer;
            benchmark::DoNotOptimize(detector.feedBuffer(samples.data() + at, n, &rows, blocks.data()));
        }
    }
    countSamples(state, rate, samples.size());
}
BENCHMARK(feedBuffer)->Arg(8000)->Arg(44100)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
