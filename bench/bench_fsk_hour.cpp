// The FSK caller-ID receiver on long material: a caller-ID message (Bell 202 and
// V.23 in turn, number and name) every ten seconds, the rest light uniform noise,
// an hour at 8 kHz and ten minutes at 44.1 kHz. Arguments: the sample rate and the
// length in seconds. The demodulator alone, sample by sample, and the message
// receiver around it, in blocks, with each build of the front end's loops the
// processor runs (the third argument, FskFrontEnds' index: 0 AVX2, 1 baseline).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "analysis/fsk_caller_id.h"
#include "analysis/fsk_demodulator.h"
#include "bench/count_samples.h"
#include "tools/clip_modulator.h"
#include "tools/tone_generator.h"

namespace {

struct Audio {
    uint32_t rate = 0;
    std::vector<float> floats;
};

const Audio& audioOf(uint32_t rate, uint32_t seconds) {
    static Audio audio;
    if (audio.rate == rate && audio.floats.size() == size_t(rate) * seconds) return audio;
    audio.rate = rate;
    audio.floats.clear();
    std::vector<uint8_t> body;
    appendParameter(body, 0x01, "12241830");
    appendParameter(body, 0x02, "08005551212");
    appendParameter(body, 0x07, "ZERBAFON BENCH");
    std::vector<uint8_t> message = clipMessage(0x80, body);
    for (size_t s = 0; audio.floats.size() < size_t(rate) * seconds; ++s) {
        Signal segment(rate);
        segment.appendSilence(rate);
        appendFsk(segment, s % 2 ? FSK_V23 : FSK_BELL202, message, 40);
        segment.appendSilence(size_t(rate) * 10 - segment.length() % (size_t(rate) * 10));
        segment.addNoise(3, uint32_t(s + 1));
        std::vector<float> floats = segment.toFloat();
        audio.floats.insert(audio.floats.end(), floats.begin(), floats.end());
    }
    audio.floats.resize(size_t(rate) * seconds);
    return audio;
}

void count(benchmark::State& state, const Audio& audio) { countSamples(state, audio.floats.size(), audio.rate); }

void demodulator(benchmark::State& state) {
    const Audio& audio = audioOf(uint32_t(state.range(0)), uint32_t(state.range(1)));
    size_t characters = 0;
    for (auto _ : state) {
        FskDemodulator demodulator(audio.rate);
        FskCharacter character;
        for (float sample : audio.floats) characters += demodulator.feed(sample, character);
    }
    state.counters["characters"] = double(characters) / double(state.iterations());
    count(state, audio);
}

void callerId(benchmark::State& state) {
    const FskFrontEndImplementation& frontEnd = FskFrontEnds[state.range(2)];
    if (!frontEnd.available()) {
        state.SkipWithError("this build of the front end is not available here");
        return;
    }
    state.SetLabel(frontEnd.name);
    const Audio& audio = audioOf(uint32_t(state.range(0)), uint32_t(state.range(1)));
    size_t messages = 0;
    for (auto _ : state) {
        FskCallerId receiver(audio.rate, frontEnd);
        CallerIdMessage message;
        // In buffers of a twentieth of a second, as zerbafon-decode gives them.
        size_t buffer = audio.rate / 20;
        for (size_t n = 0; n < audio.floats.size(); n += buffer)
            receiver.feed(audio.floats.data() + n, std::min(buffer, audio.floats.size() - n),
                          [&](const CallerIdMessage&) { ++messages; });
        messages += receiver.finish(message);
    }
    state.counters["messages"] = double(messages) / double(state.iterations());
    count(state, audio);
}

}  // namespace

BENCHMARK(demodulator)->Args({8000, 3600})->Args({44100, 600})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(callerId)
    ->ArgsProduct({{8000}, {3600}, {0, 1}})
    ->ArgsProduct({{44100}, {600}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
