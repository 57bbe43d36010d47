#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/fsk_caller_id.h"
#include "analysis/fsk_front_end.h"
#include "tools/clip_modulator.h"

namespace {

const FskFrontEndImplementation& baseline() { return FskFrontEnds[FSK_FRONT_END_COUNT - 1]; }

struct FrontEndSignal {
    const char* what;
    uint32_t rate;
    double level;     // dBFS per tone; messages Bell 202 then V.23
    double noiseRms;  // white Gaussian noise, of full scale 1; 0 for none
};

// One table for every build of the loops: rates from the lowest to 96 kHz,
// clean, faint and in noise heavy enough for wrong characters, silences in
// between (the silence floor, the filters ringing down).
const FrontEndSignal signals[] = {
    {"6 kHz clean", 6000, -10, 0},
    {"8 kHz clean", 8000, -10, 0},
    {"8 kHz at -40 dBFS, 5 dB SNR", 8000, -40, 0.004},
    {"8 kHz at 6 dB SNR", 8000, -20, 0.035},
    {"8 kHz in noise as strong as the tones", 8000, -20, 0.07},
    {"11025 Hz clean", 11025, -3, 0},
    {"44.1 kHz at 10 dB SNR", 44100, -20, 0.022},
    {"96 kHz clean", 96000, -10, 0},
};

std::vector<float> samplesOf(const FrontEndSignal& s) {
    std::vector<uint8_t> body;
    appendParameter(body, 0x02, "08005551212");
    appendParameter(body, 0x07, "FRONT END");
    std::vector<uint8_t> message = clipMessage(0x80, body);
    Signal signal(s.rate);
    signal.appendSilence(s.rate / 10);
    appendFsk(signal, FSK_BELL202, message, amplitudeOfDbfs(s.level));
    signal.appendSilence(s.rate / 3);
    appendFsk(signal, FSK_V23, message, amplitudeOfDbfs(s.level));
    signal.appendSilence(s.rate / 10);
    if (s.noiseRms > 0) signal.addGaussianNoise(s.noiseRms * 128, s.rate);
    return signal.toFloat();
}

// The front end's output for every sample, in blocks of the given lengths in turn.
struct Prepared {
    std::vector<double> frequency, smoothed, power;
};

Prepared prepareAll(const FskFrontEndImplementation& implementation, uint32_t rate, const std::vector<float>& samples,
                    const std::vector<uint32_t>& blocks) {
    FskFrontEndState state(rate);
    FskPrepared out;
    Prepared all;
    for (size_t n = 0, b = 0; n < samples.size(); ++b) {
        uint32_t count = uint32_t(std::min<size_t>(blocks[b % blocks.size()], samples.size() - n));
        uint32_t outputs = implementation.prepare(state, samples.data() + n, count, out);
        all.frequency.insert(all.frequency.end(), out.frequency, out.frequency + outputs);
        all.smoothed.insert(all.smoothed.end(), out.smoothed, out.smoothed + outputs);
        all.power.insert(all.power.end(), out.power, out.power + outputs);
        n += count;
    }
    return all;
}

struct Message {
    CallerIdStandard standard;
    double start;
    ChecksumState checksum;
    std::string number, name;
    // The start to its last bit. Where x87 registers round the numbers where the
    // compiler happens to store them (i686), that rounding can decide which of
    // the seizure's alternating bits the first character locks to: there the
    // start may move by up to two characters.
    bool operator==(const Message& o) const {
        double slack = FLT_EVAL_METHOD == 0 ? 0 : 20 / 1200.0;
        return standard == o.standard && std::fabs(start - o.start) <= slack && checksum == o.checksum &&
               number == o.number && name == o.name;
    }
};

std::string describe(const std::vector<Message>& messages) {
    std::string text;
    char line[160];
    for (const Message& m : messages) {
        snprintf(line, sizeof line, "[%d %.17g %d %s %s] ", int(m.standard), m.start, int(m.checksum), m.number.c_str(),
                 m.name.c_str());
        text += line;
    }
    return text;
}

std::vector<Message> messagesOf(const FskFrontEndImplementation& implementation, uint32_t rate,
                                const std::vector<float>& samples, size_t buffer) {
    FskCallerId receiver(rate, implementation);
    std::vector<Message> out;
    auto put = [&](const CallerIdMessage& m) { out.push_back({m.standard, m.start, m.checksum, m.number, m.name}); };
    for (size_t n = 0; n < samples.size(); n += buffer)
        receiver.feed(samples.data() + n, std::min(buffer, samples.size() - n), put);
    CallerIdMessage m;
    if (receiver.finish(m)) put(m);
    return out;
}

class FskFrontEndBuild : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (!implementation().available()) GTEST_SKIP() << implementation().name << " is not available here";
    }
    static const FskFrontEndImplementation& implementation() { return FskFrontEnds[GetParam()]; }
};

// The build's frequencies, smoothed frequencies and powers are the baseline's,
// in whole blocks and in blocks that end inside a four and just after one (the
// lanes beyond a block's end, the state carried between blocks). The same
// operations round alike, so they are equal to the last bit (a fused
// multiply-add would differ there); where numbers are computed in x87's longer
// registers (i686) they round where the compiler stores them: the decimating
// FIR's floats (float's rounding of the input, which in the faint stretches of
// noise is much of the output) within 0.01 Hz and 1e-5 of the power, the
// doubles within a micro-hertz, and relatively more in the denormals the
// filters ring down to.
TEST_P(FskFrontEndBuild, GivesTheBaselinesNumbers) {
    const bool x87 = FLT_EVAL_METHOD != 0;
    const double hertz = x87 ? 0.01 : 0, relative = x87 ? 1e-5 : 0, least = x87 ? 1e-290 : 0;
    const std::vector<std::vector<uint32_t>> blockings = {{256}, {1, 3, 4, 5, 255, 7, 2}};
    for (const FrontEndSignal& s : signals) {
        SCOPED_TRACE(s.what);
        std::vector<float> samples = samplesOf(s);
        Prepared reference = prepareAll(baseline(), s.rate, samples, {256});
        for (const std::vector<uint32_t>& blocks : blockings) {
            Prepared got = prepareAll(implementation(), s.rate, samples, blocks);
            ASSERT_EQ(got.frequency.size(), reference.frequency.size());
            size_t wrong = 0;
            for (size_t n = 0; n < got.frequency.size() && wrong < 5; ++n) {
                bool same = std::fabs(got.frequency[n] - reference.frequency[n]) <= hertz &&
                            std::fabs(got.smoothed[n] - reference.smoothed[n]) <= hertz &&
                            std::fabs(got.power[n] - reference.power[n]) <= relative * reference.power[n] + least;
                if (!same) {
                    ++wrong;
                    ADD_FAILURE() << "sample " << n << " of blocks " << blocks.size() << ": frequency "
                                  << got.frequency[n] << " for " << reference.frequency[n] << ", smoothed "
                                  << got.smoothed[n] << " for " << reference.smoothed[n] << ", power " << got.power[n]
                                  << " for " << reference.power[n];
                }
            }
        }
    }
}

// The messages, to their starts' last bit and the characters noise made wrong,
// are the baseline's, whatever the buffers.
TEST_P(FskFrontEndBuild, GivesTheBaselinesMessages) {
    for (const FrontEndSignal& s : signals) {
        SCOPED_TRACE(s.what);
        std::vector<float> samples = samplesOf(s);
        std::vector<Message> reference = messagesOf(baseline(), s.rate, samples, s.rate / 20);
        for (size_t buffer : {size_t(1), size_t(s.rate / 20), size_t(1000)}) {
            std::vector<Message> got = messagesOf(implementation(), s.rate, samples, buffer);
            EXPECT_TRUE(got == reference) << "buffers of " << buffer << ": " << describe(got) << "for "
                                          << describe(reference);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Each, FskFrontEndBuild, ::testing::Range(0, int(FSK_FRONT_END_COUNT)),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(FskFrontEnds[info.param].name); });

// The build chosen is the first that the processor runs.
TEST(FskFrontEnd, TheBestIsTheFirstAvailable) {
    const FskFrontEndImplementation* first = nullptr;
    for (const FskFrontEndImplementation& implementation : FskFrontEnds)
        if (!first && implementation.available()) first = &implementation;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(&bestFskFrontEnd(), first);
    EXPECT_TRUE(baseline().available());
}

}  // namespace

namespace {

// Decimating or not, a character starts where it starts in the input: the
// decimating filter's delay (0.4 ms at 44.1 kHz) is taken off, so every rate
// gives the type byte's start edge within 0.1 ms of where 8 kHz finds it.
TEST(FskFrontEnd, CharactersStartTheSameAtEveryRate) {
    for (FskModulation modulation : {FSK_BELL202, FSK_V23}) {
        auto typeByteStart = [&](uint32_t rate) {
            Signal signal(rate);
            signal.appendSilence(rate / 5);
            std::vector<uint8_t> body;
            appendParameter(body, 0x07, "RATES");
            appendFsk(signal, modulation, clipMessage(0x80, body), amplitudeOfDbfs(-10));
            FskDemodulator demodulator(rate);
            FskCharacter character;
            for (float sample : signal.toFloat())
                if (demodulator.feed(sample, character) && character.markBits >= 40 && character.value == 0x80)
                    return demodulator.seconds(character.start);
            return -1.0;
        };
        double reference = typeByteStart(8000);
        ASSERT_GT(reference, 0.2);
        for (uint32_t rate : {11025u, 16000u, 22050u, 32000u, 44100u, 48000u, 96000u, 192000u}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, " << (modulation == FSK_V23 ? "V.23" : "Bell 202"));
            EXPECT_NEAR(typeByteStart(rate), reference, 1e-4);
        }
    }
}

}  // namespace
