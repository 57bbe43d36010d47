/*
 * Checks the key classifier in two stages: first on hand-written energies, where each rule can be
 * hit at its exact limit, then on generated tones that pass through the detector. In the second
 * stage a case goes from signal to 8-bit samples to one set of energies per block, and each set
 * gives one character, with 0 standing for no key. The signal tests share a fixture that builds
 * the tables before each test and a helper that demands the same answer from all 30 blocks.
 */
#include <gtest/gtest.h>

#include "analysis/key_classifier.h"
#include "tests/analysis/detector_run.h"
#include "tools/tone_generator.h"

namespace {

// Row by row, so a position gives both tone entries: position 7 is '8', with low entry 7 / 3 = 2
// and high entry 4 + 7 % 3 = 5.
const char ALL_KEYS[] = "123456789*0#";

// Entries not named stay 0. Power is written last, so it would replace an entry given for the same
// index.
ToneEnergies energies(std::initializer_list<std::pair<int, uint16_t>> entries, uint16_t power) {
    ToneEnergies e{};
    for (auto& entry : entries) e.entries[entry.first] = entry.second;
    e.entries[POWER_ENTRY] = power;
    return e;
}

TEST(ClassifyKey, EveryKeyOfTheTable) {
    for (int position = 0; position < 12; ++position) {
        int low = position / 3, high = 4 + position % 3;
        EXPECT_EQ(classifyKey(energies({{low, 600}, {high, 600}}, 1000)), ALL_KEYS[position]);
    }
}

struct EnergiesCase {
    const char* what;
    ToneEnergies energies;
    char key;
};

TEST(ClassifyKey, Rules) {
    // The share of a tone is its entry over the power: 100 / 400 = 0.25 counts, 99 / 400 = 0.2475
    // does not, nor does 400 / 400. The last two rows pass that test either way (5 / 15 and 5 /
    // 16), so only the power bound separates them.
    const EnergiesCase cases[] = {
        {"power 0", energies({{0, 600}, {4, 600}}, 0), 0},
        {"all zero", energies({}, 0), 0},
        {"ratio exactly 0.25 is present", energies({{0, 100}, {4, 200}}, 400), '1'},
        {"ratio exactly 1.0 is not", energies({{0, 400}, {4, 200}}, 400), 0},
        {"just under 0.25", energies({{0, 99}, {4, 200}}, 400), 0},
        {"three tones", energies({{0, 600}, {4, 600}, {5, 600}}, 1000), 0},
        {"two of the low group", energies({{0, 600}, {1, 600}}, 1000), 0},
        {"two of the high group", energies({{4, 600}, {6, 600}}, 1000), 0},
        {"a lone tone", energies({{2, 1200}}, 1000), 0},
        // Near-silence: dither passes the ratio test, but the block is too quiet to hold a key.
        {"dithered quiet", energies({{0, 1}, {4, 1}}, 2), 0},
        {"power 15", energies({{3, 5}, {6, 5}}, 15), 0},
        {"power 16", energies({{3, 5}, {6, 5}}, 16), '#'},
    };
    for (const EnergiesCase& c : cases) EXPECT_EQ(classifyKey(c.energies), c.key) << c.what;
}

struct SignalCase {
    const char* what;
    uint32_t rate;
    std::vector<Tone> tones;
    char key;  // expected in every block, 0 for none in any
};

// Whole pipeline: generator, detector and classifier, block by block.
class KeysFromSignals : public ::testing::Test {
protected:
    void SetUp() override { buildTables(); }

    std::vector<char> keysOf(const SignalCase& c, size_t blocks) {
        ToneDetector detector;
        detector.setRate(c.rate);
        Signal signal(c.rate);
        // A block takes 256 groups of input samples, and the group size depends on the rate, so it
        // is read after setRate.
        signal.appendTones(blocks * 256 * detector.groupSize(), c.tones);
        std::vector<char> keys;
        for (const Energies& e : runDetector(detector, signal.toInt8())) keys.push_back(classifyKey(toToneEnergies(e)));
        return keys;
    }

    void expectEveryBlock(const SignalCase& c) {
        std::vector<char> keys = keysOf(c, 30);
        // Without this check a run that gave no blocks would pass the loop below. A failure here
        // leaves only this helper, and the calling test goes on to its next case.
        ASSERT_EQ(keys.size(), 30u) << c.what;
        for (size_t b = 0; b < keys.size(); ++b)
            EXPECT_EQ(keys[b], c.key) << c.what << ", block " << b;
    }
};

TEST_F(KeysFromSignals, EveryKeyAtEqualAmplitudes) {
    for (int position = 0; position < 12; ++position) {
        double low, high;
        keyFrequencies(ALL_KEYS[position], low, high);
        expectEveryBlock({"key", 8000, {{low, 60}, {high, 60}}, ALL_KEYS[position]});
    }
}

TEST_F(KeysFromSignals, TwistAndLoneTones) {
    // The first two rows bracket the accepted twist: 60 over 32 is about 5.5 dB and still a key,
    // 60 over 25 about 7.6 dB and none.
    const SignalCase cases[] = {
        {"852 at 32, 1209 at 60", 8000, {{852, 32}, {1209, 60}}, '7'},
        {"852 at 25, 1209 at 60", 8000, {{852, 25}, {1209, 60}}, 0},
        {"941 and 1477 at 60", 8000, {{941, 60}, {1477, 60}}, '#'},
        {"three tones", 8000, {{697, 40}, {1209, 40}, {1336, 40}}, 0},
        {"two low tones", 8000, {{697, 60}, {852, 60}}, 0},
    };
    for (const SignalCase& c : cases) expectEveryBlock(c);
    for (uint32_t f : {697, 770, 852, 941, 1209, 1336, 1477})
        expectEveryBlock({"lone tone", 8000, {{double(f), 60}}, 0});
}

// Above 16 kHz the samples are averaged down first; without that, 256 samples
// are too short a block and the correlators overlap.
TEST_F(KeysFromSignals, HighSampleRates) {
    const SignalCase cases[] = {
        {"5 at 44.1 kHz", 44100, {{770, 60}, {1336, 60}}, '5'},
        {"0 at 48 kHz", 48000, {{941, 60}, {1336, 60}}, '0'},
        {"9 at 96 kHz", 96000, {{852, 60}, {1477, 60}}, '9'},
        {"3 at 22.05 kHz, 4 dB twist", 22050, {{697, 38}, {1477, 60}}, '3'},
        {"1 at 44.1 kHz, 5 dB twist", 44100, {{697, 60}, {1209, 34}}, '1'},
        {"4 at 16 kHz", 16000, {{770, 60}, {1209, 60}}, '4'},
    };
    for (const SignalCase& c : cases) expectEveryBlock(c);
}

// The quiet bound leaves faint keys alone: a pair at about -38 dBFS per tone
// (amplitude 1.6) is never below it, and at -36 dBFS (2.0) every block decodes.
TEST_F(KeysFromSignals, FaintPairsStayAboveTheQuietBound) {
    ToneDetector detector;
    detector.setRate(8000);
    Signal signal(8000);
    signal.appendTones(100 * 256, {{852, 1.6}, {1336, 1.6}});
    // Counted rather than demanded of every block, since at this level some may miss the key.
    int found = 0;
    for (const Energies& e : runDetector(detector, signal.toInt8())) {
        EXPECT_GE(e[POWER_ENTRY], 16);
        found += classifyKey(toToneEnergies(e)) == '8';
    }
    EXPECT_GE(found, 60) << "of 100 blocks";

    expectEveryBlock({"-36 dBFS", 8000, {{852, 2.0}, {1336, 2.0}}, '8'});
}

}  // namespace
