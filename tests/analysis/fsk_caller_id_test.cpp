#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "analysis/fsk_caller_id.h"
#include "tools/clip_modulator.h"

namespace {

// The RMS of white noise snr dB below a tone of the amplitude (whose RMS is A/√2).
double noiseRmsFor(double amplitude, double snr) { return amplitude / std::sqrt(2.0) / std::pow(10.0, snr / 20); }

// Every message in the signal, samples rounded to 16 bits as a file would hold them.
std::vector<CallerIdMessage> receive(const Signal& signal) {
    FskCallerId receiver(signal.sampleRate());
    std::vector<CallerIdMessage> out;
    CallerIdMessage m;
    for (double v : signal.samples()) {
        float sample = float(std::floor(v * 256 + 0.5) / 32768);
        if (receiver.feed(sample, m)) out.push_back(m);
    }
    if (receiver.finish(m)) out.push_back(m);
    return out;
}

std::vector<uint8_t> fullMdmf() {
    std::vector<uint8_t> body;
    appendParameter(body, 0x01, "12241830");
    appendParameter(body, 0x02, "08005551212");
    appendParameter(body, 0x07, "JOHN DOE");
    return clipMessage(0x80, body);
}

struct SignalCase {
    const char* what;
    uint32_t rate;
    FskModulation modulation;
    double level;  // dBFS per tone
    double snr;    // dB of white noise over the whole band; 0 for none
};

// The message read back whole, and the modulation told apart, at every rate,
// level and noise asked for.
TEST(FskCallerId, RatesLevelsAndNoise) {
    const SignalCase cases[] = {
        {"6 kHz, the lowest rate, Bell 202", 6000, FSK_BELL202, -10, 0},
        {"8 kHz Bell 202", 8000, FSK_BELL202, -10, 0},
        {"8 kHz V.23", 8000, FSK_V23, -10, 0},
        {"11025 Hz Bell 202", 11025, FSK_BELL202, -10, 0},
        {"16 kHz V.23", 16000, FSK_V23, -10, 0},
        {"44.1 kHz Bell 202", 44100, FSK_BELL202, -10, 0},
        {"44.1 kHz V.23", 44100, FSK_V23, -10, 0},
        {"48 kHz V.23", 48000, FSK_V23, -10, 0},
        {"96 kHz Bell 202", 96000, FSK_BELL202, -10, 0},
        {"-3 dBFS Bell 202", 8000, FSK_BELL202, -3, 0},
        {"-3 dBFS V.23", 8000, FSK_V23, -3, 0},
        {"-40 dBFS Bell 202", 8000, FSK_BELL202, -40, 0},
        {"-40 dBFS V.23", 44100, FSK_V23, -40, 0},
        {"15 dB SNR Bell 202", 8000, FSK_BELL202, -10, 15},
        {"15 dB SNR V.23", 8000, FSK_V23, -10, 15},
        {"15 dB SNR at -40 dBFS", 8000, FSK_V23, -40, 15},
        {"15 dB SNR at -3 dBFS", 8000, FSK_BELL202, -3, 15},
        {"15 dB SNR at 44.1 kHz", 44100, FSK_BELL202, -20, 15},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (uint32_t seed = 1; seed <= (c.snr > 0 ? 10u : 1u); ++seed) {
            Signal signal(c.rate);
            signal.appendSilence(c.rate / 5);
            appendFsk(signal, c.modulation, fullMdmf(), amplitudeOfDbfs(c.level));
            signal.appendSilence(c.rate / 5);
            if (c.snr > 0) signal.addGaussianNoise(noiseRmsFor(amplitudeOfDbfs(c.level), c.snr), seed);
            std::vector<CallerIdMessage> got = receive(signal);
            ASSERT_EQ(got.size(), 1u) << "seed " << seed;
            EXPECT_EQ(got[0].standard, c.modulation == FSK_BELL202 ? STANDARD_BELL202 : STANDARD_V23);
            EXPECT_EQ(got[0].checksum, CHECKSUM_OK) << "seed " << seed;
            EXPECT_EQ(got[0].type, 0x80);
            EXPECT_EQ(got[0].time, "12241830");
            EXPECT_EQ(got[0].number, "08005551212");
            EXPECT_EQ(got[0].name, "JOHN DOE");
            EXPECT_NEAR(got[0].start, 0.2, 0.01);  // the seizure's start
        }
    }
}

// Every byte value passes the demodulator: two names carry all 256.
TEST(FskCallerId, EveryByteValue) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += char(b);
    for (FskModulation modulation : {FSK_BELL202, FSK_V23}) {
        Signal signal(8000);
        for (int half = 0; half < 2; ++half) {
            std::vector<uint8_t> body;
            appendParameter(body, 0x07, all.substr(128 * half, 128));
            signal.appendSilence(800);
            appendFsk(signal, modulation, clipMessage(0x80, body), 40);
        }
        std::vector<CallerIdMessage> got = receive(signal);
        ASSERT_EQ(got.size(), 2u);
        for (int half = 0; half < 2; ++half) {
            EXPECT_EQ(got[half].checksum, CHECKSUM_OK);
            EXPECT_EQ(got[half].name, all.substr(128 * half, 128));
        }
    }
}

struct FramingCase {
    const char* what;
    FskFraming framing;
    double start;  // seconds after the silence before the message
    bool found;
};

// The seizure is optional (the ETSI form on a line in use sends 80 bits of mark
// alone); without enough mark there is no message.
TEST(FskCallerId, SeizureAndMark) {
    const FramingCase cases[] = {
        {"seizure and 180 bits of mark", {300, 180, 8}, 0.0, true},
        {"no seizure, 180 bits of mark", {0, 180, 8}, 0.0, true},
        {"no seizure, 55 bits of mark", {0, 55, 8}, 0.0, true},
        {"seizure and 30 bits of mark", {300, 30, 8}, 0.0, false},
        {"no mark", {300, 0, 8}, 0.0, false},
    };
    for (const FramingCase& c : cases) {
        SCOPED_TRACE(c.what);
        Signal signal(8000);
        signal.appendSilence(4000);
        appendFsk(signal, FSK_V23, fullMdmf(), 40, c.framing);
        signal.appendSilence(800);
        std::vector<CallerIdMessage> got = receive(signal);
        ASSERT_EQ(got.size(), c.found ? 1u : 0u);
        if (!c.found) continue;
        EXPECT_EQ(got[0].checksum, CHECKSUM_OK);
        EXPECT_NEAR(got[0].start, 0.5 + c.start, 0.01);
    }
}

struct MarkFault {
    const char* what;
    double at;        // seconds into the message: its mark runs from 0.25 to 0.40 s
    double length;    // seconds
    int count;        // faults, 20 bit periods apart
    bool burst;       // a burst of noise at the tone's own RMS added; otherwise silence in place of the signal
};

// A mark with a fault is still a mark, judged by most of its bit periods: noisy
// periods here and there, losses of up to 20 ms, one just before the type byte
// that leaves 24 bits of mark. Clean and in noise, the message is read whole
// and starts with its seizure.
TEST(FskCallerId, MarkWithAFault) {
    const double period = 1 / 1200.0;
    const MarkFault faults[] = {
        {"one noisy period", 0.3, period, 1, true},
        {"three noisy periods, 20 apart", 0.27, period, 3, true},
        {"a 1 ms loss", 0.3, 0.001, 1, false},
        {"a 5 ms loss", 0.3, 0.005, 1, false},
        {"a 10 ms loss", 0.32, 0.01, 1, false},
        {"a 20 ms loss, 24 bits of mark after it", 0.4 - 0.02 - 24 * period, 0.02, 1, false},
    };
    std::mt19937 random(21);
    std::normal_distribution<double> gauss(0, 40 / std::sqrt(2.0));
    for (const MarkFault& fault : faults) {
        for (FskModulation modulation : {FSK_BELL202, FSK_V23}) {
            for (uint32_t seed = 0; seed <= 3; ++seed) {
                SCOPED_TRACE(std::string(fault.what) + (modulation == FSK_V23 ? ", V.23" : ", Bell 202") +
                             ", seed " + std::to_string(seed));
                Signal clean(8000);
                clean.appendSilence(4000);
                appendFsk(clean, modulation, fullMdmf(), 40);
                clean.appendSilence(800);
                std::vector<double> samples = clean.samples();
                for (int k = 0; k < fault.count; ++k) {
                    size_t from = size_t((0.5 + fault.at + k * 20 * period) * 8000);
                    for (size_t n = from; n < from + size_t(std::ceil(fault.length * 8000)); ++n)
                        samples[n] = fault.burst ? samples[n] + gauss(random) : 0;
                }
                Signal signal(8000);
                signal.appendSamples(samples);
                // Seed 0: clean; the others at 15 dB SNR.
                if (seed) signal.addGaussianNoise(noiseRmsFor(40, 15), seed);
                std::vector<CallerIdMessage> got = receive(signal);
                ASSERT_EQ(got.size(), 1u);
                EXPECT_EQ(got[0].standard, modulation == FSK_BELL202 ? STANDARD_BELL202 : STANDARD_V23);
                EXPECT_EQ(got[0].checksum, CHECKSUM_OK);
                EXPECT_EQ(got[0].name, "JOHN DOE");
                EXPECT_NEAR(got[0].start, 0.5, 0.01);
            }
        }
    }
}

TEST(FskCallerId, TwoMessagesAndACutOne) {
    Signal signal(8000);
    signal.appendSilence(800);
    appendFsk(signal, FSK_BELL202, clipMessage(0x04, {'0', '1', '0', '2', '0', '3', '0', '4', 'P'}), 40);
    signal.appendSilence(8000);
    appendFsk(signal, FSK_V23, fullMdmf(), 40);
    signal.appendSilence(800);
    size_t third = signal.length();
    appendFsk(signal, FSK_V23, fullMdmf(), 40);
    // Cut in the name: the message ends with the input, as far as it got.
    signal.truncate(third + size_t((300 + 180 + 10 * 31 + 5) * 8000.0 / 1200));
    std::vector<CallerIdMessage> got = receive(signal);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].standard, STANDARD_BELL202);
    EXPECT_EQ(got[0].type, 4);
    EXPECT_EQ(got[0].numberAbsent, ABSENCE_PRIVATE);
    EXPECT_EQ(got[0].checksum, CHECKSUM_OK);
    EXPECT_EQ(got[1].standard, STANDARD_V23);
    EXPECT_EQ(got[1].checksum, CHECKSUM_OK);
    EXPECT_LT(got[0].start, got[1].start);
    EXPECT_EQ(got[2].checksum, CHECKSUM_BAD);
    EXPECT_EQ(got[2].number, "08005551212");
    EXPECT_EQ(got[2].name, "JOHN");
}

// A carrier that stops mid-message and starts again with a new message: the
// first ends after the gap, bad, and the second is whole.
TEST(FskCallerId, CarrierLostMidMessage) {
    Signal signal(8000);
    signal.appendSilence(800);
    appendFsk(signal, FSK_BELL202, fullMdmf(), 40);
    signal.truncate(signal.length() - 8000 * 10 * 10 / 1200);  // ten characters short
    signal.appendSilence(4000);
    appendFsk(signal, FSK_BELL202, fullMdmf(), 40);
    std::vector<CallerIdMessage> got = receive(signal);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].checksum, CHECKSUM_BAD);
    EXPECT_EQ(got[0].number, "08005551212");
    EXPECT_EQ(got[1].checksum, CHECKSUM_OK);
}

// Nothing in silence, noise or DTMF-like tones.
TEST(FskCallerId, NothingWithoutAMessage) {
    Signal silence(8000);
    silence.appendSilence(80000);
    EXPECT_TRUE(receive(silence).empty());
    Signal noise(8000);
    noise.appendSilence(80000);
    noise.addNoise(40, 3);
    EXPECT_TRUE(receive(noise).empty());
    Signal tones(8000);
    for (int k = 0; k < 20; ++k) {
        tones.appendKey("123456789*0#"[k % 12], 800, 40);
        tones.appendSilence(800);
    }
    EXPECT_TRUE(receive(tones).empty());
    Signal mark(8000);
    mark.appendTones(16000, {{1200, 40}});
    EXPECT_TRUE(receive(mark).empty());
    // Keys in noise: the high tone of 1209 or 1336 Hz is the stronger in the
    // receiver's band and sits near a mark, but the beat with the low tone moves
    // many of its periods out of the window, and the noise after it gives start bits.
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        Signal keys(8000);
        for (int k = 0; k < 40; ++k) {
            keys.appendKey("1470258*"[(k * 5 + seed) % 8], 800, 40);
            keys.appendSilence(800);
        }
        keys.addGaussianNoise(noiseRmsFor(40, 20), seed);
        EXPECT_TRUE(receive(keys).empty()) << "seed " << seed;
    }
}

}  // namespace
