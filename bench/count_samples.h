#pragma once
// A benchmark's figures over audio: samples per second and times real time.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

inline void countSamples(benchmark::State& state, size_t samples, uint32_t rate) {
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(samples));
    state.counters["x_realtime"] =
        benchmark::Counter(double(state.iterations()) * double(samples) / rate, benchmark::Counter::kIsRate);
}
