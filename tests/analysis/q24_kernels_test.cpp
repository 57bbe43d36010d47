// Every set of the q24 detector's kernels that the processor has (the AVX2 copy
// is skipped where it cannot run): each kernel against a plain double-precision
// reference, and the whole detector over one table of signals, where every set
// must give the baseline's presses.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <random>

#include "analysis/biquad.h"
#include "analysis/q24_filter_bank.h"
#include "analysis/q24_low_pass.h"
#include "tests/analysis/q24_signals.h"

namespace {


std::vector<float> randomSamples(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-1, 1);
    std::vector<float> x(count);
    for (float& v : x) v = uniform(random);
    return x;
}

class Q24KernelSet : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (!set().available()) GTEST_SKIP() << set().name << " is not available on this processor";
    }
    static const Q24Kernels& set() { return *Q24KernelSets[GetParam()]; }
};

// Three sub-blocks of 28 samples through the filters and the turn: each bin's
// result is the DFT of its sub-block from the signal's start, and the energy
// the sum of the squares.
TEST_P(Q24KernelSet, FilterAndTurnGiveTheDftFromTheStart) {
    const uint32_t M = 28;
    std::vector<float> x = randomSamples(3 * M, 1);
    Q24FilterBank bank = {};
    Q24Rotation rotation = {};
    double omega[Q24_BANK_BINS];
    for (int b = 0; b < Q24_BANK_BINS; ++b) {
        omega[b] = M_PI * (0.05 + 0.9 * b / Q24_BANK_BINS);
        bank.coefficient[b] = float(2 * std::cos(omega[b]));
        rotation.cosW[b] = float(std::cos(omega[b]));
        rotation.sinW[b] = float(std::sin(omega[b]));
        rotation.re[b] = float(std::cos(omega[b] * (M - 1)));
        rotation.im[b] = float(-std::sin(omega[b] * (M - 1)));
        rotation.stepRe[b] = float(std::cos(omega[b] * M));
        rotation.stepIm[b] = float(-std::sin(omega[b] * M));
    }
    for (uint32_t j = 0; j < 3; ++j) {
        const float* block = x.data() + j * M;
        // In two feeds, as a sub-block split between two buffers is.
        double copy[M];
        double energy = set().filter(bank, block, 11, copy) + set().filter(bank, block + 11, M - 11, copy + 11);
        double squares = 0;
        for (uint32_t n = 0; n < M; ++n) {
            squares += double(block[n]) * block[n];
            EXPECT_EQ(copy[n], block[n]) << "sub-block " << j << ", sample " << n;
        }
        EXPECT_NEAR(energy, squares, 1e-12 * squares) << "sub-block " << j;
        double out[2 * Q24_BANK_BINS];
        set().turn(bank, rotation, 28, out);
        for (int b = 0; b < 28; ++b) {
            std::complex<double> dft = 0;
            for (uint32_t n = 0; n < M; ++n) dft += double(block[n]) * std::polar(1.0, -omega[b] * double(j * M + n));
            EXPECT_NEAR(out[2 * b], dft.real(), 2e-5) << "sub-block " << j << ", bin " << b;
            EXPECT_NEAR(out[2 * b + 1], dft.imag(), 2e-5) << "sub-block " << j << ", bin " << b;
        }
        for (int b = 0; b < Q24_BANK_BINS; ++b) EXPECT_EQ(bank.s1[b] + bank.s2[b], 0.0f) << "the filters start again";
    }
}

// The powers over a frame against the DFT, for a full pass of frequencies and
// fewer, lengths whose quarters are even and odd; the frequencies spread over
// the band, and near both its ends (the coefficients' cosines come from a
// series, the recurrences run in float). The error is measured against the
// frame's scale N·Σy², which bounds every power, over sin w (a recurrence's
// rounding grows as its frequency nears 0 or π): the voicing compares powers
// a thousandth of it and more, 200 Hz and more from either end.
TEST_P(Q24KernelSet, PowersGiveTheDft) {
    for (size_t length : {160u, 224u, 108u}) {
        std::vector<float> y = randomSamples(length, uint32_t(length));
        std::vector<float> x(length);
        const size_t quarter = length / 4;
        double scale = 0;
        for (size_t n = 0; n < length; ++n) {
            x[4 * (n % quarter) + n / quarter] = y[n];
            scale += double(y[n]) * y[n];
        }
        scale *= double(length);
        for (int count : {int(Q24_MOST_POWERS), 5, 1, -int(Q24_MOST_POWERS), -3}) {
            double omega[Q24_MOST_POWERS], power[Q24_MOST_POWERS];
            bool ends = count < 0;
            count = std::abs(count);
            for (int k = 0; k < count; ++k)
                omega[k] = ends ? (k % 2 == 0 ? 0.01 + 0.01 * k : 3.13 - 0.01 * k) : 0.1 + 2.9 * k / Q24_MOST_POWERS;
            set().powers(x.data(), length, omega, count, power);
            for (int k = 0; k < count; ++k) {
                std::complex<double> dft = 0;
                for (size_t n = 0; n < length; ++n) dft += double(y[n]) * std::polar(1.0, -omega[k] * double(n));
                EXPECT_NEAR(power[k], std::norm(dft), 1e-7 * scale / std::sin(omega[k])) << length << " samples, frequency " << k;
            }
        }
    }
}

// The low-pass in blocks against its two sections run a sample at a time, every
// step-th output kept, however the input is cut into calls; flush() gives the
// outputs of a group left incomplete at the end.
TEST_P(Q24KernelSet, LowPassIsTheSectionsDecimated) {
    for (uint32_t step : {1u, 2u, 4u, 8u}) {
        const uint32_t rate = 11025 * step;
        std::vector<float> x = randomSamples(1003, step);
        LowPassBiquad first(rate, 3700, 0.54119610), second(rate, 3700, 1.30656296);
        std::vector<double> expected;
        for (size_t n = 0; n < x.size(); ++n) {
            double y = second.filter(first.filter(x[n]));
            if ((n + 1) % step == 0) expected.push_back(y);
        }
        Q24LowPass lowPass;
        lowPass.design(rate, 3700, step);
        std::vector<float> got;
        float out[Q24LowPass::MOST_OUTPUTS];
        size_t at = 0, cut = 1;
        while (at < x.size()) {
            size_t length = std::min(cut, x.size() - at);
            while (length > 0) {
                size_t produced;
                size_t taken = lowPass.run(set(), x.data() + at, length, out, produced);
                got.insert(got.end(), out, out + produced);
                at += taken;
                length -= taken;
            }
            cut = cut * 3 % 701 + 1;
        }
        size_t flushed = lowPass.flush(set(), out);
        got.insert(got.end(), out, out + flushed);
        ASSERT_EQ(got.size(), expected.size()) << "step " << step;
        for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], expected[k], 1e-6) << "step " << step << ", output " << k;
    }
}

struct SignalCase {
    const char* name;
    uint32_t rate;
    std::function<Signal(uint32_t)> make;
    const char* keys;
};

Signal keys(uint32_t rate, const char* sequence, double toneMs, KeyShape shape, double noise = 0) {
    Signal signal = keySignal(rate, {sequence, toneMs, 60, shape});
    if (noise > 0) signal.addGaussianNoise(noise, rate);
    return signal;
}

// A voice of 192 Hz whose 4th and 7th harmonics pass as the tones of 5.
Signal voice(uint32_t rate) {
    Signal signal(rate);
    signal.appendSilence(rate / 10);
    std::vector<Tone> harmonics;
    for (int h = 2; h <= 16; ++h)
        if (h != 8 && h != 14) harmonics.push_back({192.0 * h, h == 4 || h == 7 ? 20.0 : 8.0});
    signal.appendTones(rate / 5, harmonics);
    signal.appendSilence(rate / 10);
    return signal;
}

const std::string ALL = "123456789*0#ABCD";

const SignalCase SIGNALS[] = {
    {"all keys, lowest rate", 4000, [](uint32_t r) { return keys(r, ALL.c_str(), 50, shapeAt(-13, -13)); }, "123456789*0#ABCD"},
    {"all keys", 8000, [](uint32_t r) { return keys(r, ALL.c_str(), 50, shapeAt(-13, -13)); }, "123456789*0#ABCD"},
    {"noise at 6 dB", 8000, [](uint32_t r) { return keys(r, ALL.c_str(), 60, shapeAt(-13, -13), 10); }, "123456789*0#ABCD"},
    {"twist and offsets", 11025, [](uint32_t r) { return keys(r, "19AD*", 60, shapeAt(-17, -13, 0.015, -0.015)); }, "19AD*"},
    {"filtered, no step", 16000, [](uint32_t r) { return keys(r, ALL.c_str(), 45, shapeAt(-20, -16)); }, "123456789*0#ABCD"},
    {"step 2", 22050, [](uint32_t r) { return keys(r, "#0*D", 40, shapeAt(-13, -21, 0, 0.015)); }, "#0*D"},
    {"step 4, noise", 44100, [](uint32_t r) { return keys(r, ALL.c_str(), 60, shapeAt(-13, -13), 10); }, "123456789*0#ABCD"},
    {"step 4, quiet", 48000, [](uint32_t r) { return keys(r, "2580", 60, shapeAt(-45, -45)); }, "2580"},
    {"step 8, loud", 96000, [](uint32_t r) { return keys(r, "ABC", 60, shapeAt(0, 0)); }, "ABC"},
    {"too short", 44100, [](uint32_t r) { return keys(r, "1234", 20, shapeAt(-13, -13)); }, ""},
    {"voiced", 8000, voice, ""},
    {"voiced", 44100, voice, ""},
};

std::vector<Q24Press> pressesWith(const Q24Kernels& set, uint32_t rate, const std::vector<float>& samples) {
    Q24Detector detector;
    detector.useKernels(set);
    detector.setRate(rate);
    // Feeds of odd lengths, so that sub-blocks and the low-pass's groups fall across them.
    for (size_t n = 0; n < samples.size(); n += 997)
        detector.feed(samples.data() + n, std::min<size_t>(997, samples.size() - n));
    detector.finish();
    return detector.presses();
}

TEST_P(Q24KernelSet, TheBaselinesPressesOnEverySignal) {
    for (const SignalCase& c : SIGNALS) {
        std::vector<float> samples = as16Bit(c.make(c.rate));
        std::vector<Q24Press> got = pressesWith(set(), c.rate, samples);
        std::vector<Q24Press> baseline = pressesWith(Q24KernelsBaseline, c.rate, samples);
        EXPECT_EQ(keysOf(got), c.keys) << c.name << ", " << c.rate << " Hz";
        ASSERT_EQ(got.size(), baseline.size()) << c.name << ", " << c.rate << " Hz";
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].startSample, baseline[k].startSample) << c.name << ", " << c.rate << " Hz, press " << k;
            EXPECT_EQ(got[k].endSample, baseline[k].endSample) << c.name << ", " << c.rate << " Hz, press " << k;
        }
    }
}

// undecidedFrom, which tells a run of a longer input when to stop: at every feed,
// no press given later starts before it, it never moves back, and once the
// signal's last press has ended it has passed that press's start (the signals
// end in a pause), so a run reads little past its end.
TEST(Q24Detector, UndecidedFromBoundsEveryPressStillToCome) {
    std::vector<SignalCase> cases(std::begin(SIGNALS), std::end(SIGNALS));
    // A third tone 4.5 dB under the key's low one: every frame fails the rival
    // check and the presses come from the steady press alone.
    cases.push_back({"steady presses", 8000, [](uint32_t r) {
                         Signal signal(r);
                         for (int k = 0; k < 3; ++k) {
                             signal.appendSilence(r / 10);
                             signal.appendTones(r / 5, {{770, 30, 0}, {1336, 30, 0}, {852, 30 * std::pow(10.0, -4.5 / 20), 0}});
                         }
                         signal.appendSilence(r / 10);
                         return signal;
                     }, "555"});
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", " << c.rate << " Hz");
        std::vector<float> samples = as16Bit(c.make(c.rate));
        Q24Detector detector;
        detector.setRate(c.rate);
        std::vector<Q24Press> given;
        std::vector<std::pair<size_t, uint64_t>> bounds;  // presses given so far, and the bound then
        uint64_t last = 0;
        for (size_t n = 0; n < samples.size(); n += 83) {
            detector.feed(samples.data() + n, std::min<size_t>(83, samples.size() - n));
            given.insert(given.end(), detector.presses().begin(), detector.presses().end());
            detector.clearPresses();
            uint64_t bound = detector.undecidedFrom();
            EXPECT_GE(bound, last) << "at sample " << n;
            last = bound;
            bounds.push_back({given.size(), bound});
        }
        detector.finish();
        EXPECT_EQ(keysOf(given), c.keys);
        std::vector<Q24Press> atFinish = detector.presses();
        EXPECT_TRUE(atFinish.empty()) << "the signal ends in a pause: every press was given before finish()";
        given.insert(given.end(), atFinish.begin(), atFinish.end());
        for (const auto& [count, bound] : bounds)
            for (size_t k = count; k < given.size(); ++k)
                EXPECT_GE(given[k].startSample, bound) << "press " << k << " came after a bound past its start";
        if (!given.empty()) {
            EXPECT_GT(last, given.back().startSample);
        }
    }
}

// The phase reference is carried from sub-block to sub-block in float: after an hour it
// still puts the keys where they are at the start.
TEST_P(Q24KernelSet, KeysAfterAnHour) {
    const uint32_t rate = 8000;
    std::vector<float> keys = as16Bit(keySignal(rate, {"1D#5", 50, 50, shapeAt(-30, -26, 0.01, -0.01)}));
    std::vector<Q24Press> atStart = pressesWith(set(), rate, keys);
    ASSERT_EQ(keysOf(atStart), "1D#5");
    const size_t hour = size_t(rate) * 3600;
    std::vector<float> later(hour, 0.0f);
    later.insert(later.end(), keys.begin(), keys.end());
    std::vector<Q24Press> afterAnHour = pressesWith(set(), rate, later);
    ASSERT_EQ(keysOf(afterAnHour), "1D#5");
    for (size_t k = 0; k < atStart.size(); ++k) {
        EXPECT_EQ(afterAnHour[k].startSample - hour, atStart[k].startSample) << k;
        EXPECT_EQ(afterAnHour[k].endSample - hour, atStart[k].endSample) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(EverySet, Q24KernelSet, ::testing::Range(0, int(Q24_KERNEL_SETS)),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(Q24KernelSets[info.param]->name); });

// The frames end at multiples of frameStep() from the first sample, at every
// rate (with the low-pass's step too), so that a piece cut at one of them has
// its frames where the whole signal has them; and the signal's last frame is
// judged at finish() even where the low-pass still held the inputs that end it
// (at 23200 Hz a frame is 14.5 of its groups).
TEST(Q24Detector, FramesEndAtMultiplesOfTheFrameStep) {
    const struct {
        uint32_t rate, step;
    } cases[] = {{4000, 20},  {8000, 40},  {11025, 56}, {16000, 80},
                 {22050, 112}, {23200, 116}, {44100, 224}, {48000, 240}, {96000, 480}};
    for (const auto& c : cases) {
        Q24Detector detector;
        detector.setRate(c.rate);
        EXPECT_EQ(detector.frameStep(), c.step) << c.rate << " Hz";
        std::vector<Q24FrameVerdict> frames;
        detector.logTo(&frames, nullptr);
        std::vector<float> samples = as16Bit(keySignal(c.rate, {"5", 60, 60, shapeAt(-13, -13)}));
        samples.resize((samples.size() / (2 * c.step) * 2 + 1) * c.step, 0.0f);
        detector.feed(samples.data(), samples.size());
        detector.finish();
        ASSERT_EQ(frames.size(), samples.size() / c.step) << c.rate << " Hz";
        for (size_t k = 0; k < frames.size(); ++k)
            ASSERT_EQ(frames[k].endSample, (k + 1) * detector.frameStep()) << c.rate << " Hz, frame " << k;
        EXPECT_EQ(keysOf(detector.presses()), "5") << c.rate << " Hz";
    }
}

// Above 8400 Hz the low-pass holds back the inputs of an incomplete group: feeds
// of any length give the same presses, and a tone that runs to the very end is
// closed at finish() (within 10 ms, as at 8 kHz).
TEST(Q24Detector, FeedLengthsAboveTheLowPass) {
    const uint32_t rate = 44100;
    Signal signal(rate);
    signal.appendSilence(4410);
    signal.appendKey('8', 4410 + 3, shapeAt(-13, -13));
    std::vector<float> samples = as16Bit(signal);
    std::vector<Q24Press> whole = detectPresses(rate, samples, samples.size());
    ASSERT_EQ(keysOf(whole), "8");
    EXPECT_NEAR(double(whole[0].endSample), 8823, 0.010 * rate);
    for (size_t length : {1u, 3u, 15u, 16u, 17u, 4096u}) {
        std::vector<Q24Press> pieces = detectPresses(rate, samples, length);
        ASSERT_EQ(keysOf(pieces), "8") << length;
        EXPECT_EQ(pieces[0].startSample, whole[0].startSample) << length;
        EXPECT_EQ(pieces[0].endSample, whole[0].endSample) << length;
    }
}

}  // namespace
