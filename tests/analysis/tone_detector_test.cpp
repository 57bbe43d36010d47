#include <gtest/gtest.h>

#include <cmath>

#include "analysis/notification_queue.h"
#include "analysis/tone_detector.h"
#include "tests/analysis/detector_run.h"
#include "tools/tone_generator.h"

namespace {

class ToneDetectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        buildTables();
        detector.setRate(8000);
    }

    std::vector<int8_t> tones(uint32_t rate, size_t count, const std::vector<Tone>& list) {
        Signal signal(rate);
        signal.appendTones(count, list);
        return signal.toInt8();
    }

    ToneDetector detector;  // a fresh one: every phase starts at 0
};

double ratio(const Energies& e, int entry) { return double(e[entry]) / e[POWER_ENTRY]; }

TEST_F(ToneDetectorTest, BlockBoundary) {
    std::vector<int8_t> samples(255, 40);
    EXPECT_TRUE(runDetector(detector, samples).empty()) << "255 samples";
    EXPECT_EQ(runDetector(detector, {40}).size(), 1u) << "the 256th";

    runDetector(detector, std::vector<int8_t>(100, 40));
    detector.reset();
    EXPECT_TRUE(runDetector(detector, std::vector<int8_t>(255, 40)).empty()) << "reset discards the partial block";
    EXPECT_EQ(runDetector(detector, {40}).size(), 1u);
}

TEST_F(ToneDetectorTest, SilenceGivesZeros) {
    auto blocks = runDetector(detector, std::vector<int8_t>(3 * 256, 0));
    ASSERT_EQ(blocks.size(), 3u);
    for (const Energies& e : blocks) EXPECT_EQ(e, Energies{}) << "all eight entries 0";
}

TEST_F(ToneDetectorTest, LoneToneAtAmplitude60) {
    auto blocks = runDetector(detector, tones(8000, 40 * 256, {{697, 60}}));
    ASSERT_EQ(blocks.size(), 40u);
    for (size_t b = 0; b < blocks.size(); ++b) {
        const Energies& e = blocks[b];
        EXPECT_GE(ratio(e, 0), 1.18) << "block " << b;
        EXPECT_LE(ratio(e, 0), 1.24) << "block " << b;
        EXPECT_LE(e[1], 20) << "block " << b;
        for (int i = 2; i < 7; ++i) EXPECT_LE(e[i], 2) << "block " << b << " entry " << i;
    }
}

TEST_F(ToneDetectorTest, EqualPairAtAmplitude60) {
    auto blocks = runDetector(detector, tones(8000, 40 * 256, {{697, 60}, {1209, 60}}));
    ASSERT_EQ(blocks.size(), 40u);
    for (size_t b = 0; b < blocks.size(); ++b) {
        for (int i : {0, 4}) {
            EXPECT_GE(ratio(blocks[b], i), 0.55) << "block " << b << " entry " << i;
            EXPECT_LE(ratio(blocks[b], i), 0.65) << "block " << b << " entry " << i;
        }
    }
}

// The sums are cut to eight bits, not clamped: a loud lone tone wraps.
TEST_F(ToneDetectorTest, Amplitude100Wraps) {
    auto blocks = runDetector(detector, tones(8000, 40 * 256, {{697, 100}}));
    ASSERT_EQ(blocks.size(), 40u);
    EXPECT_GT(ratio(blocks[0], 0), 1.0 / 7 - 0.03);
    EXPECT_LT(ratio(blocks[0], 0), 1.0 / 7 + 0.03);
    double lowest = 10, highest = 0;
    for (size_t b = 1; b < blocks.size(); ++b) {
        lowest = std::min(lowest, ratio(blocks[b], 0));
        highest = std::max(highest, ratio(blocks[b], 0));
    }
    EXPECT_GT(lowest, 0.12);
    EXPECT_LT(lowest, 0.3) << "the phase drift reaches a wrapped block again";
    EXPECT_LT(highest, 1.05);
    EXPECT_GT(highest, 0.8);
}

// The power entry keeps only the low 16 bits of the sum / 16.
TEST_F(ToneDetectorTest, PowerWrapsOnConstant127) {
    uint32_t full = 0;
    for (int i = 0; i < 256; ++i) {
        int w = int(std::floor(windowTable.weights()[i] * 127 / 256.0 + 0.5));
        full += uint32_t(w * w);
    }
    ASSERT_GT(full >> 4, 0xFFFFu);
    auto blocks = runDetector(detector, std::vector<int8_t>(256, 127));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0][POWER_ENTRY], (full >> 4) & 0xFFFF);

    // A full-scale sine holds about half that power: no wrap.
    auto sine = runDetector(detector, tones(8000, 256, {{1000, 127}}));
    ASSERT_EQ(sine.size(), 1u);
    EXPECT_GT(sine[0][POWER_ENTRY], 20000);
}

// A failed post: the block is the sender's to release, and the next block posts as usual.
TEST_F(ToneDetectorTest, FailedPostLeavesNoTrace) {
    notificationQueue.setCapacity(0);
    runDetector(detector, std::vector<int8_t>(256, 50));
    notificationQueue.setCapacity(NotificationQueue::DEFAULT_CAPACITY);
    EXPECT_EQ(notificationQueue.size(), 0u);
    EXPECT_EQ(runDetector(detector, std::vector<int8_t>(256, 50)).size(), 1u);
}

// Above 16 kHz the samples go in as averages of D = ceil(rate / 16000).
TEST_F(ToneDetectorTest, GroupAverageRoundsTowardMinusInfinity) {
    detector.setRate(32000);  // D = 2
    std::vector<int8_t> pairs;
    for (int i = 0; i < 256; ++i) {
        pairs.push_back(-1);
        pairs.push_back(0);
    }
    // Each pair averages to floor(-1/2) = -1 (truncation would give 0, and no power).
    auto blocks = runDetector(detector, pairs);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_GT(blocks[0][POWER_ENTRY], 0);
}

TEST_F(ToneDetectorTest, ResetClearsTheGroup) {
    detector.setRate(48000);  // D = 3
    runDetector(detector, {10});
    detector.reset();
    EXPECT_TRUE(runDetector(detector, std::vector<int8_t>(3 * 256 - 1, 10)).empty());
    EXPECT_EQ(runDetector(detector, {10}).size(), 1u);
}

// The same integer signal gives the same energies on every target, bit for bit.
TEST_F(ToneDetectorTest, DigestOfAnIntegerSignal) {
    detector.setRate(8000);
    std::vector<int8_t> samples;
    uint16_t a = 0, b = 0;
    uint32_t noise = 1;
    for (int n = 0; n < 64 * 256; ++n) {
        noise = noise * 1103515245u + 12345u;
        int x = SineTable[a >> 8] / 2 + SineTable[b >> 8] / 3 + int((noise >> 16) & 15) - 8;
        samples.push_back(int8_t(x));
        a = uint16_t(a + 5709 + (n >> 8));  // drifting through the low group
        b = uint16_t(b + 11000);
    }
    uint64_t digest = 14695981039346656037u;  // FNV-1a over every entry
    for (const Energies& e : runDetector(detector, samples))
        for (uint16_t v : e) digest = (digest ^ v) * 1099511628211u;
    EXPECT_EQ(digest, 14155265415856175675u);
}

}  // namespace
