#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "analysis/tone_tables.h"
#include "tests/analysis/q24_signals.h"

namespace {

const std::string ALL_KEYS = "123456789*0#ABCD";
const uint32_t RATE = 8000;

std::string detectKeys(uint32_t rate, const KeySequence& sequence) {
    return keysOf(detectPresses(rate, as16Bit(keySignal(rate, sequence))));
}

TEST(Q24Detector, AllKeysAtEveryRate) {
    for (uint32_t rate : {4000u, 8000u, 11025u, 16000u, 22050u, 44100u, 48000u, 96000u}) {
        KeySequence sequence{ALL_KEYS, 50, 50, shapeAt(-13, -13)};
        EXPECT_EQ(detectKeys(rate, sequence), ALL_KEYS) << rate << " Hz";
    }
}

TEST(Q24Detector, RefusesRatesThatCannotCarryTheHighGroup) {
    Q24Detector detector;
    EXPECT_FALSE(detector.setRate(3999));
    std::vector<float> samples = as16Bit(keySignal(3999, {"5", 100, 100, shapeAt(-13, -13)}));
    detector.feed(samples.data(), samples.size());
    detector.finish();
    EXPECT_TRUE(detector.presses().empty());
    EXPECT_TRUE(detector.setRate(4000));
}

struct OffsetCase {
    double low, high;
    bool accepted;
};

const OffsetCase offsetCases[] = {
    {0.015, 0.015, true},   {-0.015, -0.015, true}, {0.015, -0.015, true},  {-0.015, 0.015, true},
    {0.035, 0, false},      {-0.035, 0, false},     {0, 0.035, false},      {0, -0.035, false},
    {0.035, 0.035, false},  {-0.035, -0.035, false},
};

TEST(Q24Detector, FrequencyTolerance) {
    for (const OffsetCase& c : offsetCases) {
        KeySequence sequence{ALL_KEYS, 60, 60, shapeAt(-13, -13, c.low, c.high)};
        EXPECT_EQ(detectKeys(RATE, sequence), c.accepted ? ALL_KEYS : "")
            << "low " << c.low * 100 << " %, high " << c.high * 100 << " %";
    }
}

// A frame's tolerance, 2.5 % of nominal, near its edge: no frame within a
// steady tone pair 2 % off either way (on either tone or both) fails on
// frequency, whatever the key and the rate (the angle between the frame's
// halves refuses frames before their offset is measured: it must not refuse
// these); none 3 % off gives its key.
TEST(Q24Detector, FrameFrequencyToleranceNearItsEdge) {
    const struct {
        double low, high;
        bool fits;
    } cases[] = {
        {0.02, 0.02, true}, {-0.02, -0.02, true}, {0.02, -0.02, true}, {-0.02, 0, true}, {0, 0.02, true},
        {0.03, 0, false},   {-0.03, 0, false},    {0, 0.03, false},    {0, -0.03, false},
    };
    for (uint32_t rate : {4000u, 8000u, 44100u})
        for (const auto& c : cases)
            for (char key : ALL_KEYS) {
                std::vector<float> samples =
                    as16Bit(keySignal(rate, {std::string(1, key), 100, 60, shapeAt(-13, -13, c.low, c.high)}));
                Q24Detector detector;
                detector.setRate(rate);
                std::vector<Q24FrameVerdict> frames;
                detector.logTo(&frames, nullptr);
                detector.feed(samples.data(), samples.size());
                detector.finish();
                // The frames wholly within the tone (60 to 160 ms), 5 ms from its edges.
                int within = 0, refused = 0, given = 0;
                for (const Q24FrameVerdict& f : frames) {
                    double end = double(f.endSample) / rate;
                    if (end < 0.085 || end > 0.155) continue;
                    ++within;
                    refused += f.check == Q24_FREQUENCY;
                    given += f.check == Q24_PASSED || f.held;
                }
                SCOPED_TRACE(testing::Message() << rate << " Hz, key " << key << ", low " << c.low * 100 << " %, high "
                                                << c.high * 100 << " %");
                ASSERT_GT(within, 8);
                if (c.fits)
                    EXPECT_EQ(refused, 0);
                else
                    EXPECT_EQ(given, 0);
            }
}

// Past the reject limit no key is taken, however far a tone strays: whatever
// is reported has both tones within 3.5 % of the key's own (a tone that strays
// far enough reaches its neighbour's tolerance).
TEST(Q24Detector, NoKeyFromAnyOffsetBeyondTheRejectLimit) {
    int reported = 0;
    for (char key : ALL_KEYS) {
        double low, high;
        keyFrequencies(key, low, high);
        for (double percent = 3.5; percent <= 20.01; percent += 0.25) {
            for (double sign : {-1.0, 1.0}) {
                for (int group = 0; group < 2; ++group) {
                    double offset = sign * percent / 100;
                    KeyShape shape = shapeAt(-13, -13, group == 0 ? offset : 0, group == 1 ? offset : 0);
                    double sentLow = low * (1 + shape.lowOffset), sentHigh = high * (1 + shape.highOffset);
                    for (const Q24Press& p : detectPresses(RATE, as16Bit(keySignal(RATE, {std::string(1, key), 60, 60, shape})))) {
                        double gotLow, gotHigh;
                        keyFrequencies(p.key, gotLow, gotHigh);
                        ++reported;
                        EXPECT_LT(std::fabs(sentLow / gotLow - 1), 0.035) << key << " sent as " << sentLow << "+" << sentHigh << " Hz, got " << p.key;
                        EXPECT_LT(std::fabs(sentHigh / gotHigh - 1), 0.035) << key << " sent as " << sentLow << "+" << sentHigh << " Hz, got " << p.key;
                    }
                }
            }
        }
    }
    EXPECT_GT(reported, 0) << "neighbours within their tolerance are keys";
}

struct TwistCase {
    double lowDbfs, highDbfs;
    double lowOffset, highOffset;
};

// High group 4 dB stronger and low group 8 dB stronger, on frequency and with the
// weaker tone off by 1.5 % as well; a clean press further apart (8 and 12 dB, as a
// codec bends a key's twist).
const TwistCase twistCases[] = {
    {-17, -13, 0, 0}, {-13, -21, 0, 0}, {-17, -13, 0.015, 0}, {-17, -13, -0.015, 0},
    {-13, -21, 0, 0.015}, {-13, -21, 0, -0.015}, {-40, -36, 0, 0}, {-37, -45, 0, 0},
    {-21, -13, 0, 0}, {-13, -25, 0, 0},
};

TEST(Q24Detector, Twist) {
    for (const TwistCase& c : twistCases) {
        KeySequence sequence{ALL_KEYS, 60, 60, shapeAt(c.lowDbfs, c.highDbfs, c.lowOffset, c.highOffset)};
        EXPECT_EQ(detectKeys(RATE, sequence), ALL_KEYS)
            << "low " << c.lowDbfs << " dBFS " << c.lowOffset * 100 << " %, high " << c.highDbfs << " dBFS "
            << c.highOffset * 100 << " %";
    }
}

// Per tone from 0 dBFS (the pair clipped at full scale) to -45 dBFS every key;
// below -60 dBFS none.
TEST(Q24Detector, Level) {
    for (double dbfs : {0.0, -3.0, -6.0, -10.0, -20.0, -30.0, -40.0, -45.0}) {
        EXPECT_EQ(detectKeys(RATE, {ALL_KEYS, 60, 60, shapeAt(dbfs, dbfs)}), ALL_KEYS) << dbfs << " dBFS";
        EXPECT_EQ(detectKeys(44100, {ALL_KEYS, 60, 60, shapeAt(dbfs, dbfs)}), ALL_KEYS) << dbfs << " dBFS, 44.1 kHz";
    }
    for (double dbfs : {-60.0, -62.0, -70.0, -90.0})
        EXPECT_EQ(detectKeys(RATE, {ALL_KEYS, 60, 60, shapeAt(dbfs, dbfs)}), "") << dbfs << " dBFS";
}

struct TimingCase {
    const char* keys;
    double toneMs, pauseMs, breakMs;
    const char* expected;
};

const TimingCase timingCases[] = {
    {"1234", 40, 60, 0, "1234"},       {"ABCD", 45, 60, 0, "ABCD"},   {"5", 1000, 60, 0, "5"},
    {"1234", 20, 60, 0, ""},           {"ABCD", 15, 60, 0, ""},       {"0", 10, 40, 0, ""},
    {"11111", 40, 40, 0, "11111"},     {"DDDD", 60, 40, 0, "DDDD"},   {"##", 200, 45, 0, "##"},
    {"77", 60, 40, 10, "77"},          {"9", 80, 60, 10, "9"},        {"C", 50, 60, 5, "C"},
    {"*", 200, 60, 10, "*"},
};

TEST(Q24Detector, Timing) {
    for (const TimingCase& c : timingCases) {
        for (double shift : {0.0, 1.25, 2.5, 3.75}) {
            KeySequence sequence{c.keys, c.toneMs, c.pauseMs + shift, shapeAt(-13, -13)};
            sequence.shape.breakStart = size_t((c.toneMs - c.breakMs) / 2 * RATE / 1000);
            sequence.shape.breakLength = size_t(c.breakMs * RATE / 1000);
            EXPECT_EQ(detectKeys(RATE, sequence), c.expected)
                << c.keys << ": " << c.toneMs << " ms tones, " << c.pauseMs + shift << " ms pauses, " << c.breakMs
                << " ms break";
        }
    }
}

// Each press starts and ends within 10 ms of its tone's edges, at every rate and
// whatever the tone's alignment with the detector's frames.
TEST(Q24Detector, PressTimes) {
    for (uint32_t rate : {8000u, 11025u, 44100u}) {
        for (double toneMs : {40.0, 43.0, 70.0, 250.0}) {
            for (double pauseMs : {40.0, 41.3, 57.7, 100.0}) {
                KeySequence sequence{"1D#", toneMs, pauseMs, shapeAt(-13, -13)};
                std::vector<Q24Press> presses = detectPresses(rate, as16Bit(keySignal(rate, sequence)));
                ASSERT_EQ(keysOf(presses), "1D#") << rate << " Hz, " << toneMs << " ms tones, " << pauseMs << " ms pauses";
                for (size_t k = 0; k < presses.size(); ++k) {
                    double start = (pauseMs + k * (toneMs + pauseMs)) / 1000 * rate;
                    double end = start + toneMs / 1000 * rate;
                    EXPECT_NEAR(double(presses[k].startSample), start, 0.010 * rate) << rate << " Hz, press " << k;
                    EXPECT_NEAR(double(presses[k].endSample), end, 0.010 * rate) << rate << " Hz, press " << k;
                }
            }
        }
    }
}

// Keys in white Gaussian noise at an SNR (both tones' power over the noise's, all
// of it in 0-4 kHz at 8 kHz): the keys found, which must be the keys sent with
// some left out, never one wrong or extra.
std::string keysInNoise(const std::string& keys, double snr, uint32_t seed) {
    KeyShape shape = shapeAt(-13, -13);
    Signal signal = keySignal(RATE, {keys, 60, 60, shape});
    double tonePower = shape.lowAmplitude * shape.lowAmplitude / 2 + shape.highAmplitude * shape.highAmplitude / 2;
    signal.addGaussianNoise(std::sqrt(tonePower / std::pow(10, snr / 10)), seed);
    std::string got = keysOf(detectPresses(RATE, as16Bit(signal)));
    size_t k = 0;
    for (char g : got) {
        while (k < keys.size() && keys[k] != g) ++k;
        EXPECT_LT(k, keys.size()) << snr << " dB, seed " << seed << ": sent " << keys << ", got " << got;
        ++k;
    }
    return got;
}

TEST(Q24Detector, NoiseFrom6dBEveryKey) {
    std::string keys = ALL_KEYS + ALL_KEYS + ALL_KEYS + ALL_KEYS;
    for (double snr : {6.0, 8.0, 10.0, 20.0, 40.0})
        for (uint32_t seed : {1u, 2u, 3u}) EXPECT_EQ(keysInNoise(keys, snr, seed), keys) << snr << " dB, seed " << seed;
}

TEST(Q24Detector, NoiseAt0dB95Of100) {
    std::string keys = (ALL_KEYS + ALL_KEYS + ALL_KEYS + ALL_KEYS + ALL_KEYS + ALL_KEYS + ALL_KEYS).substr(0, 100);
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) EXPECT_GE(keysInNoise(keys, 0, seed).size(), 95u) << "seed " << seed;
}

// Noise alone, loud or quiet, gives nothing.
TEST(Q24Detector, NoiseAloneGivesNothing) {
    for (double rms : {0.5, 5.0, 40.0}) {
        Signal signal(RATE);
        signal.appendSilence(RATE * 20);
        signal.addGaussianNoise(rms, 11);
        EXPECT_EQ(keysOf(detectPresses(RATE, as16Bit(signal))), "") << "rms " << rms;
    }
}

// The presses do not depend on how the samples are cut into feeds.
TEST(Q24Detector, FeedLengths) {
    Signal signal = keySignal(11025, {"19AD*", 55, 45, shapeAt(-20, -16)});
    signal.addGaussianNoise(3, 5);
    std::vector<float> samples = as16Bit(signal);
    std::vector<Q24Press> whole = detectPresses(11025, samples, samples.size());
    ASSERT_EQ(keysOf(whole), "19AD*");
    for (size_t length : {1u, 7u, 110u, 111u, 4096u}) {
        std::vector<Q24Press> pieces = detectPresses(11025, samples, length);
        ASSERT_EQ(pieces.size(), whole.size()) << length;
        for (size_t k = 0; k < whole.size(); ++k) {
            EXPECT_EQ(pieces[k].startSample, whole[k].startSample) << length;
            EXPECT_EQ(pieces[k].endSample, whole[k].endSample) << length;
        }
    }
}

// A detector reset, or given its rate again, after another signal judges every
// frame and run as a new one does: nothing the frames share outlives the signal.
// Before: the same key 10 dB louder with its tones 2.2 % off, cut at each frame
// end across the start of the tone, where a tone's first measure after falls on
// the frame of its last one before.
TEST(Q24Detector, AfterResetAsNew) {
    auto key = [](double dbfs, double offset) {
        return as16Bit(keySignal(RATE, {"#", 100, 45, shapeAt(dbfs, dbfs - 2, offset, offset)}));
    };
    std::vector<float> off = key(-10, 0.022), after = key(-20, 0);
    struct Log {
        std::vector<Q24FrameVerdict> frames;
        std::vector<Q24RunVerdict> runs;
    };
    auto judge = [&after](Q24Detector& detector, Log& log) {
        detector.logTo(&log.frames, &log.runs);
        detector.feed(after.data(), after.size());
        detector.finish();
    };
    Q24Detector fresh;
    fresh.setRate(RATE);
    Log expected;
    judge(fresh, expected);
    ASSERT_EQ(keysOf(fresh.presses()), "#");
    uint32_t step = fresh.frameStep();
    for (size_t frames = 1; frames <= 30; ++frames)
        for (bool again : {false, true}) {
            Q24Detector used;
            used.setRate(RATE);
            used.feed(off.data(), frames * step);
            used.finish();
            if (again) used.setRate(RATE);
            else used.reset();
            Log log;
            judge(used, log);
            ASSERT_EQ(log.frames.size(), expected.frames.size());
            ASSERT_EQ(log.runs.size(), expected.runs.size());
            for (size_t k = 0; k < log.frames.size(); ++k) {
                EXPECT_EQ(log.frames[k].check, expected.frames[k].check) << frames << " " << again << " frame " << k;
                EXPECT_EQ(log.frames[k].held, expected.frames[k].held) << frames << " " << again << " frame " << k;
            }
            for (size_t k = 0; k < log.runs.size(); ++k) {
                const Q24FrameScore &total = log.runs[k].total, &want = expected.runs[k].total;
                EXPECT_EQ(total.voiced, want.voiced) << frames << " " << again;
                for (int g = 0; g < 2; ++g) EXPECT_EQ(total.offset[g], want.offset[g]) << frames << " " << again;
            }
        }
}

// Silence, lone tones and a tone at the end of the signal.
TEST(Q24Detector, LoneTonesAndTheEnd) {
    Signal lone(RATE);
    for (double f : {697.0, 770.0, 852.0, 941.0, 1209.0, 1336.0, 1477.0, 1633.0}) {
        lone.appendSilence(400);
        lone.appendTones(800, {{f, amplitudeOfDbfs(-6)}});
    }
    lone.appendSilence(8000);
    EXPECT_TRUE(detectPresses(RATE, as16Bit(lone)).empty());

    Signal cut(RATE);
    cut.appendSilence(400);
    cut.appendKey('B', 800, shapeAt(-13, -13));
    std::vector<Q24Press> presses = detectPresses(RATE, as16Bit(cut));
    ASSERT_EQ(keysOf(presses), "B") << "the press still open at the end";
    EXPECT_NEAR(double(presses[0].endSample), 1200, 80);
}

// Samples of a sum of sines (Hz, amplitude in the generator's units, first and
// one-past-last sample), for sounds that are no key.
std::vector<double> sines(size_t length, const std::vector<std::vector<double>>& parts) {
    std::vector<double> out(length, 0.0);
    for (const std::vector<double>& p : parts)
        for (size_t n = size_t(p[2]); n < size_t(p[3]) && n < length; ++n)
            out[n] += p[1] * std::sin(2 * M_PI * p[0] * n / RATE);
    return out;
}

// A sine about frequency whose pitch moves ±1.5 % five times a second, as a
// voice's does, added to values.
void addVoice(std::vector<double>& values, double frequency, double amplitude) {
    double phase = 0;
    for (size_t n = 0; n < values.size(); ++n) {
        values[n] += amplitude * std::sin(phase);
        phase += 2 * M_PI * frequency * (1 + 0.015 * std::sin(2 * M_PI * 5 * double(n) / RATE)) / RATE;
    }
}

struct Verdicts {
    std::string keys;
    std::vector<Q24Check> frameChecks, runChecks;
};

Verdicts verdictsOf(const std::vector<double>& values) {
    Signal signal(RATE);
    signal.appendSamples(values);
    std::vector<float> samples = as16Bit(signal);
    Q24Detector detector;
    detector.setRate(RATE);
    std::vector<Q24FrameVerdict> frames;
    std::vector<Q24RunVerdict> runs;
    detector.logTo(&frames, &runs);
    detector.feed(samples.data(), samples.size());
    detector.finish();
    Verdicts v;
    v.keys = keysOf(detector.presses());
    for (const Q24FrameVerdict& f : frames) v.frameChecks.push_back(f.check);
    for (const Q24RunVerdict& r : runs) v.runChecks.push_back(r.check);
    return v;
}

bool has(const std::vector<Q24Check>& checks, Q24Check check) {
    return std::find(checks.begin(), checks.end(), check) != checks.end();
}

// A voice of 192 Hz: its 4th and 7th harmonics (768 and 1344 Hz) pass as the
// tones of 5, the others beside them (8 dB weaker) give it away. Without the 8th
// and 14th, the tones' second harmonics, which a check of their own refuses.
TEST(Q24Detector, VoicedHarmonicsOnAKeyAreRefused) {
    std::vector<std::vector<double>> harmonics;
    for (int h = 2; h <= 16; ++h)
        if (h != 8 && h != 14) harmonics.push_back({192.0 * h, h == 4 || h == 7 ? 20.0 : 8.0, 800, 2400});
    Verdicts v = verdictsOf(sines(3200, harmonics));
    EXPECT_EQ(v.keys, "");
    EXPECT_TRUE(has(v.frameChecks, Q24_VOICED) || has(v.runChecks, Q24_PRESS_VOICED));
    // The same two harmonics alone are a key.
    EXPECT_EQ(verdictsOf(sines(3200, {{768, 20, 800, 2400}, {1344, 20, 800, 2400}})).keys, "5");
}

// Two notes that overlap by 100 ms, each held past it at both ends, are no key;
// the same tones starting and stopping together are.
TEST(Q24Detector, TonesThatDoNotStartAndStopTogetherAreRefused) {
    Verdicts notes = verdictsOf(sines(4800, {{697, 20, 400, 4400}, {1209, 20, 1600, 2400}}));
    EXPECT_EQ(notes.keys, "");
    EXPECT_TRUE(has(notes.runChecks, Q24_PRESS_EDGES));
    EXPECT_EQ(verdictsOf(sines(4800, {{697, 20, 1600, 2400}, {1209, 20, 1600, 2400}})).keys, "1");
}

// A codec changes a tone's level from one 20 ms frame to the next: steps of 8 dB
// keep the key.
TEST(Q24Detector, LevelStepsBetweenCodecFrames) {
    Signal signal(RATE);
    signal.appendSilence(800);
    for (int k = 0; k < 5; ++k) signal.appendKey('9', 160, shapeAt(k % 2 ? -14 : -22, k % 2 ? -16 : -24));
    signal.appendSilence(800);
    EXPECT_EQ(keysOf(detectPresses(RATE, as16Bit(signal))), "9");
}

// A codec may swap a 50 ms key's levels by 20 dB from one of its 20 ms frames to
// the next while frequency and phase hold: few frames pass one by one (halves,
// twist), the run as a whole is the key, wherever it falls on the frames. GSM
// may also all but drop one tone for a frame and take it up again at another
// phase (highTurn: added to the high tone's phase from that part on), with
// the next high tone of the keypad's row the stronger there (neighbourDbfs,
// 0 for none), whose pair must not break the key's run.
struct LevelSwapCase {
    double ms[3], lowDbfs[3], highDbfs[3], highTurn[3];
    double neighbourDbfs[3] = {0, 0, 0};
};

const LevelSwapCase levelSwapCases[] = {
    {{15, 20, 15}, {-10, -30, -10}, {-30, -10, -30}, {0, 0, 0}},
    {{10, 20, 20}, {-14, -14, -34}, {-14, -34, -14}, {0, 0, 0}},
    {{20, 15, 15}, {-14, -14, -14}, {-12, -38, -20}, {0, 0, M_PI}},
    {{20, 15, 15}, {-14, -14, -14}, {-20, -38, -12}, {0, 0, M_PI}},
    {{20, 15, 15}, {-14, -14, -14}, {-16, -38, -16}, {0, 0, M_PI}},
    {{25, 15, 10}, {-14, -14, -14}, {-20, -38, -12}, {0, 0, M_PI}},
    {{25, 15, 10}, {-14, -14, -14}, {-16, -38, -16}, {0, 0, M_PI}},
    {{15, 20, 17.5}, {-14, -14, -14}, {-14, -40, -14}, {0, 0, 0}, {0, -37, 0}},
};

TEST(Q24Detector, LevelSwapsBetweenCodecFrames) {
    for (const LevelSwapCase& c : levelSwapCases)
        for (char key : ALL_KEYS)
            for (double shift : {0.0, 1.25, 2.5, 3.75}) {
                double low, high;
                keyFrequencies(key, low, high);
                int column = int(std::find(KeypadFrequencies + 4, KeypadFrequencies + 8, uint32_t(high)) - KeypadFrequencies) - 4;
                double neighbour = KeypadFrequencies[4 + (column + 1) % 4];
                Signal signal(RATE);
                signal.appendSilence(800 + size_t(shift * RATE / 1000));
                size_t at = 0;
                for (int p = 0; p < 3; ++p) {
                    size_t n = size_t(c.ms[p] * RATE / 1000);
                    double time = double(at) / RATE;
                    std::vector<Tone> tones = {{low, amplitudeOfDbfs(c.lowDbfs[p]), 2 * M_PI * low * time},
                                               {high, amplitudeOfDbfs(c.highDbfs[p]), 2 * M_PI * high * time + c.highTurn[p]}};
                    if (c.neighbourDbfs[p] != 0) tones.push_back({neighbour, amplitudeOfDbfs(c.neighbourDbfs[p]), 0});
                    signal.appendTones(n, tones);
                    at += n;
                }
                signal.appendSilence(800);
                EXPECT_EQ(keysOf(detectPresses(RATE, as16Bit(signal))), std::string(1, key))
                    << "case " << (&c - levelSwapCases) << ": levels " << c.lowDbfs[0] << "/" << c.highDbfs[0] << " dBFS first, shifted " << shift << " ms";
            }
}

// A network call that loses a 20 ms packet plays silence in its place: a 50 ms
// tone cut by it anywhere is still one press; what is left of 40 ms and 20 ms
// tones (20 ms of tone or less) none.
TEST(Q24Detector, LostPacketInsideATone) {
    struct Case {
        double toneMs, breakAtMs;
        const char* expected;
    };
    const Case cases[] = {{50, 0, "4"}, {50, 10, "4"}, {50, 15, "4"}, {50, 20, "4"}, {50, 30, "4"}, {40, 10, ""}, {20, 5, ""}};
    for (uint32_t rate : {8000u, 44100u})
        for (const Case& c : cases) {
            for (double shift : {0.0, 1.25, 2.5, 3.75}) {
                KeySequence sequence{"4", c.toneMs, 60 + shift, shapeAt(-13, -13)};
                sequence.shape.breakStart = size_t(c.breakAtMs * rate / 1000);
                sequence.shape.breakLength = size_t(20 * rate / 1000);
                EXPECT_EQ(detectKeys(rate, sequence), c.expected) << rate << " Hz: " << c.toneMs << " ms tone, 20 ms lost from "
                                                                  << c.breakAtMs << " ms, shifted " << shift << " ms";
            }
        }
}

}  // namespace

// A key among other sounds that fill the guard bins (three steady sines below the
// low group, together 6.6 dB above the key's two tones) fails the frame's guard
// check in every frame; the press is still a key where both tones hold their
// frequency on nominal over its whole length, and no key where they stray or
// glide as a voice's harmonics do. Alone, the same tones are a key either way.
struct AmongCase {
    double lowFrom, lowTo, highFrom, highTo;  // each tone's offset from nominal at its start and end
    bool among;                               // with the other sounds
    const char* keys;
};

const AmongCase amongCases[] = {
    {0, 0, 0, 0, true, "5"},
    {0, 0, 0, 0, false, "5"},
    {0.005, 0.005, -0.005, -0.005, true, ""},
    {0.005, 0.005, -0.005, -0.005, false, "5"},
    {0, 0.012, 0, 0.012, true, ""},
};

TEST(Q24Detector, KeysAmongOtherSounds) {
    for (const AmongCase& c : amongCases) {
        const double tones[2][3] = {{770, c.lowFrom, c.lowTo}, {1336, c.highFrom, c.highTo}};
        std::vector<double> values = sines(3200, c.among ? std::vector<std::vector<double>>{{450, 14, 0, 3200}, {530, 14, 0, 3200}, {610, 14, 0, 3200}}
                                                         : std::vector<std::vector<double>>{});
        // 80 ms from sample 1200, each tone's frequency moving linearly from its first offset to its last.
        const size_t start = 1200, length = 640;
        for (const auto& t : tones) {
            double phase = 0;
            for (size_t n = 0; n < length; ++n) {
                double f = t[0] * (1 + t[1] + (t[2] - t[1]) * double(n) / length);
                values[start + n] += 8 * std::sin(phase);
                phase += 2 * M_PI * f / RATE;
            }
        }
        Verdicts v = verdictsOf(values);
        EXPECT_EQ(v.keys, c.keys) << "low " << c.lowFrom * 100 << " to " << c.lowTo * 100 << " %, high " << c.highFrom * 100
                                  << " to " << c.highTo * 100 << " %" << (c.among ? ", among other sounds" : "");
        if (c.among) {
            EXPECT_TRUE(has(v.frameChecks, Q24_GUARD));
            EXPECT_FALSE(has(v.frameChecks, Q24_PASSED)) << "no frame passes every check";
            if (*c.keys == 0) {
                EXPECT_TRUE(has(v.runChecks, Q24_PRESS_UNSTEADY));
            }
        }
    }
}

// Another sound that outweighs a key's low tone in the neighbouring tone's bin (a
// sine about 852 Hz, 2 dB stronger than 770 Hz, its pitch moving ±1.5 % five
// times a second as a voice's does) makes the frame's strongest pair key 8's:
// the frames offer key 5's weaker pair too, and the whole press finds which pair
// is two steady sines. Without the key's low tone, or with it gliding, no key.
struct OutweighedCase {
    double lowAmplitude, lowGlide;  // key 5's low tone (0: none), its offset at the end
    const char* keys;
};

const OutweighedCase outweighedCases[] = {
    {8, 0, "5"},
    {0, 0, ""},
    {8, 0.012, ""},
};

TEST(Q24Detector, KeyWhoseToneAnotherSoundOutweighs) {
    for (const OutweighedCase& c : outweighedCases) {
        std::vector<double> values(3200, 0.0);
        addVoice(values, 852, 10);
        const size_t start = 1200, length = 640;  // 80 ms
        double low = 0;
        for (size_t n = 0; n < length; ++n) {
            values[start + n] += c.lowAmplitude * std::sin(low) + 8 * std::sin(2 * M_PI * 1336 * double(n) / RATE);
            low += 2 * M_PI * 770 * (1 + c.lowGlide * double(n) / length) / RATE;
        }
        Verdicts v = verdictsOf(values);
        EXPECT_EQ(v.keys, c.keys) << "low tone " << c.lowAmplitude << ", gliding " << c.lowGlide * 100 << " %";
    }
}

// A note of music beside a key's tone passes each frame as the key's other tone
// where it lies within the frame's ±2.5 %: a sine of its own pitch, 1 % off
// nominal over the whole press. Among other sounds (two notes at 300 and 2500 Hz
// leave the pair about 40 % of the energy) that is no key; a key on nominal
// there is one, and so is the same pair alone (a key of its own, 1 % off).
struct HeldOffCase {
    double highOffset;
    bool among;
    const char* keys;
};

const HeldOffCase heldOffCases[] = {
    {0, true, "5"},
    {0.01, true, ""},
    {-0.01, true, ""},
    {0.01, false, "5"},
};

TEST(Q24Detector, ANoteOffNominalAmongOtherSoundsIsNoKeysTone) {
    for (const HeldOffCase& c : heldOffCases) {
        std::vector<double> values = sines(3200, c.among ? std::vector<std::vector<double>>{{300, 10, 0, 3200}, {2500, 10, 0, 3200}}
                                                         : std::vector<std::vector<double>>{});
        std::vector<double> key = sines(3200, {{770, 8, 1200, 1840}, {1336 * (1 + c.highOffset), 8, 1200, 1840}});
        for (size_t n = 0; n < values.size(); ++n) values[n] += key[n];
        Verdicts v = verdictsOf(values);
        EXPECT_EQ(v.keys, c.keys) << "high " << c.highOffset * 100 << " %" << (c.among ? ", among other sounds" : "");
        if (*c.keys == 0) {
            EXPECT_TRUE(has(v.frameChecks, Q24_PASSED)) << "frames pass as the key";
            EXPECT_TRUE(has(v.runChecks, Q24_PRESS_FREQUENCY));
        }
    }
}

// A voice's harmonic 30 Hz above a key's low tone, 2.5 dB weaker, its pitch
// moving ±1.5 % five times a second, beats against the tone in its bin: the one
// sine's turn over the press comes out well off nominal and incoherent. Added up
// over the press it moves to little, and the key's tones hold nominal there
// (among the guard-filling sounds of KeysAmongOtherSounds). A low tone held
// 0.4 % off, as a note of music may be, is no key, nor is the harmonic alone.
struct BeatenCase {
    double keyAmplitude, lowOffset;
    const char* keys;
};

const BeatenCase beatenCases[] = {
    {8, 0, "5"},
    {8, 0.004, ""},
    {0, 0, ""},
};

TEST(Q24Detector, KeyOnNominalUnderAVoicesMovingHarmonic) {
    for (const BeatenCase& c : beatenCases) {
        std::vector<double> values = sines(3200, {{450, 14, 0, 3200}, {530, 14, 0, 3200}, {610, 14, 0, 3200}});
        addVoice(values, 800, 6);
        std::vector<double> key = sines(3200, {{770 * (1 + c.lowOffset), c.keyAmplitude, 1200, 1840}, {1336, c.keyAmplitude, 1200, 1840}});
        for (size_t n = 0; n < values.size(); ++n) values[n] += key[n];
        Verdicts v = verdictsOf(values);
        EXPECT_EQ(v.keys, c.keys) << "key " << c.keyAmplitude << ", low tone " << c.lowOffset * 100 << " % off";
        EXPECT_FALSE(has(v.frameChecks, Q24_PASSED)) << "no frame passes every check";
        if (*c.keys == 0 && c.keyAmplitude > 0) {
            EXPECT_TRUE(has(v.runChecks, Q24_PRESS_UNSTEADY));
        }
    }
}

// Speech over a key brings harmonics of its own beside the tones: a voice of
// 192 Hz whose 3rd, 5th, 6th and 8th harmonics lie around key 5's tones as a
// voice's would around its own (voicing 0.06, 12 dB under each tone), among two
// notes that leave the pair under half the energy. With both tones on nominal
// over the press it is a key; with those harmonics 4 dB stronger (voicing 0.11)
// none, and a voice whose 4th and 7th harmonics pass as the tones is none.
struct BesideCase {
    double beside;  // the amplitude of each harmonic beside the tones
    bool key;       // key 5 on nominal; else the voice's own 4th and 7th harmonics
    const char* keys;
};

const BesideCase besideCases[] = {
    {2, true, "5"},
    {3, true, ""},
    {2, false, ""},
};

TEST(Q24Detector, HarmonicsBesideAKeyOnNominal) {
    for (const BesideCase& c : besideCases) {
        std::vector<std::vector<double>> parts = {{300, 10, 0, 3200}, {2500, 10, 0, 3200}};
        for (int h : {3, 5, 6, 8}) parts.push_back({192.0 * h, c.beside, 0, 3200});
        if (c.key) {
            parts.push_back({770, 8, 1200, 1840});
            parts.push_back({1336, 8, 1200, 1840});
        } else {
            parts.push_back({768, 8, 1200, 1840});
            parts.push_back({1344, 8, 1200, 1840});
        }
        Verdicts v = verdictsOf(sines(3200, parts));
        EXPECT_EQ(v.keys, c.keys) << "harmonics of " << c.beside << (c.key ? " beside key 5" : " beside the voice's own");
        if (*c.keys == 0) {
            EXPECT_TRUE(has(v.runChecks, Q24_PRESS_VOICED) || has(v.runChecks, Q24_PRESS_UNSTEADY));
        }
    }
}

// F5 and F#6 lie within 0.2 % of key 3's tones. Played as notes, F5 with its
// second harmonic (8 dB down) among the chord's other notes (F3 and C7, which
// leave the pair under half the energy), they are no key; the same chord of
// pure sines is one (nothing tells it from a key), and so is key 3 alone,
// clipped at full scale (its own harmonics), under the chord's other notes and
// under a voice.
struct ChordCase {
    const char* what;
    double low, high, amplitude, harmonic;  // the pair (Hz), each's amplitude, the low one's second harmonic's
    bool others, voice;
    const char* keys;
};

const ChordCase chordCases[] = {
    {"F5 with its harmonic and F#6 among the chord's notes", 698.46, 1479.98, 8, 3.2, true, false, ""},
    {"the chord of pure sines", 698.46, 1479.98, 8, 0, true, false, "3"},
    {"key 3 alone", 697, 1477, 8, 0, false, false, "3"},
    {"key 3 clipped", 697, 1477, 100, 0, false, false, "3"},
    {"key 3 under the chord's other notes", 697, 1477, 8, 0, true, false, "3"},
    {"key 3 under a voice", 697, 1477, 8, 0, false, true, "3"},
};

TEST(Q24Detector, ANotesHarmonicAmongOtherSounds) {
    for (const ChordCase& c : chordCases) {
        const size_t start = 1200, end = 1840;  // 80 ms
        std::vector<std::vector<double>> parts = {{c.low, c.amplitude, start, end}, {c.high, c.amplitude, start, end},
                                                  {2 * c.low, c.harmonic, start, end}};
        if (c.others) {
            parts.push_back({174.61, 16, start, end});
            parts.push_back({2093.0, 6, start, end});
        }
        std::vector<double> values = sines(3200, parts);
        if (c.voice) {
            addVoice(values, 500, 8);
            addVoice(values, 1000, 6);
        }
        Verdicts v = verdictsOf(values);
        EXPECT_EQ(v.keys, c.keys) << c.what;
        if (*c.keys == 0) {
            EXPECT_TRUE(has(v.runChecks, Q24_PRESS_NOTE)) << c.what;
        }
    }
}

// A key of 150 ms under a burst of a voice's harmonics (150 Hz, the 2nd to the
// 20th, 12 dB above each tone) from 50 ms in: the frames under it fail and more
// of them than a press bridges, but the key's tones go on through them, so the
// pieces either side are one press. The same pieces around a pause of 40 ms
// under the burst, the second starting at a phase of its own as a new press
// does, are two presses.
struct BurstCase {
    double burstMs;
    bool pause;    // the tones stop under the burst
    double phase;  // added to both tones after the burst
    const char* keys;
};

const BurstCase burstCases[] = {
    {40, false, 0, "5"},
    {60, false, 0, "5"},
    {40, true, M_PI / 2, "55"},
    {40, true, M_PI, "55"},
};

TEST(Q24Detector, AKeyHeldThroughABurstIsOnePress) {
    for (const BurstCase& c : burstCases)
        for (size_t shift : {0, 10, 20, 30}) {
            const size_t start = 800 + shift, end = start + 1200, from = start + 400, to = from + size_t(c.burstMs * RATE / 1000);
            std::vector<std::vector<double>> parts;
            for (int h = 2; h <= 20; ++h) parts.push_back({150.0 * h, 20, double(from), double(to)});
            std::vector<double> values = sines(3200, parts);
            for (size_t n = start; n < end; ++n) {
                if (c.pause && n >= from && n < to) continue;
                for (double f : {770.0, 1336.0}) values[n] += 5 * std::sin(2 * M_PI * f * n / RATE + (n >= to ? c.phase : 0));
            }
            EXPECT_EQ(verdictsOf(values).keys, c.keys) << c.burstMs << " ms burst" << (c.pause ? " over a pause" : "") << ", shifted " << shift;
        }
}
