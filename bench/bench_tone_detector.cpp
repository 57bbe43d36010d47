// Throughput of ToneDetector::feed on keys in noise, at 8 kHz and (averaged down) 44.1 kHz.
#include <benchmark/benchmark.h>

#include "analysis/messages.h"
#include "analysis/notification_queue.h"
#include "analysis/tone_detector.h"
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

static void feed(benchmark::State& state) {
    uint32_t rate = uint32_t(state.range(0));
    buildSineTable(SineTable);
    windowTable.build(ToneDetector::BLOCK_LENGTH);
    ToneDetector detector;
    detector.setRate(rate);
    std::vector<int8_t> samples = keysInNoise(rate);
    for (auto _ : state) {
        for (int8_t x : samples) detector.feed(x);
        drainQueue();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(samples.size()));
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()) * samples.size() / rate,
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(feed)->Arg(8000)->Arg(44100)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
