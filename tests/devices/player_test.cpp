// WavePlayer on the real output device (a null sink in the test session).
#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/messages.h"
#include "audio/wave_player.h"
#include "tests/devices/test_window.h"
#include "tests/devices/wav_fixtures.h"
#include "tools/tone_generator.h"

namespace {

const DWORD PATIENCE = 10000;  // ms; far beyond any file here

// Data bytes whose every position differs from its neighbours.
std::vector<uint8_t> pattern(size_t n, unsigned step) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i * step + 3);
    return bytes;
}

std::vector<uint8_t> file900() { return waveFile(plainFormat(1, 1, 8000, 8), pattern(900, 7)); }

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(window.create()); }
    void TearDown() override { window.destroy(); }

    // Pumps until the first count-0 block and then a little longer for the second.
    bool playToEnd() {
        bool ended = window.pumpUntil([&] { return window.firstEnd() >= 0; }, PATIENCE);
        window.pumpFor(300);
        return ended;
    }
    std::vector<int8_t> allSamples() const {
        std::vector<int8_t> all;
        for (const Received& r : window.blocks()) all.insert(all.end(), r.samples.begin(), r.samples.end());
        return all;
    }

    TestWindow window;
};

// The stream of one file: its start, its blocks in order, then both buffers
// returning empty; the first closes the player, the second finds it idle.
TEST_F(PlayerTest, EightBitFilePlaysAsBlocksThenTwoEnds) {
    useFile(file900(), L"p900.wav");
    ASSERT_EQ(0, wavePlayer.open());
    EXPECT_TRUE(wavePlayer.isPlaying());
    EXPECT_EQ(8000u, wavePlayer.sampleRate());
    ASSERT_TRUE(playToEnd());

    ASSERT_EQ(6u, window.received.size());
    EXPECT_EQ(unsigned(WM_STREAMSTART), window.received[0].message);
    EXPECT_EQ(900u, window.received[0].wParam);
    EXPECT_EQ(400, window.received[0].lParam);
    const uintptr_t counts[] = {400, 400, 100, 0, 0};
    for (size_t i = 0; i < 5; ++i) {
        const Received& r = window.received[i + 1];
        EXPECT_EQ(unsigned(WM_SAMPLEBLOCK), r.message) << i;
        EXPECT_EQ(counts[i], r.wParam) << i;
        EXPECT_NE(0, r.lParam) << i;
    }
    EXPECT_TRUE(window.received[4].playerWasPlaying);
    EXPECT_FALSE(window.received[5].playerWasPlaying);
    EXPECT_FALSE(wavePlayer.isPlaying());

    std::vector<uint8_t> data = pattern(900, 7);
    std::vector<int8_t> samples = allSamples();
    ASSERT_EQ(900u, samples.size());
    for (size_t i = 0; i < 900; ++i) ASSERT_EQ(int8_t(data[i] - 128), samples[i]) << i;
}

// Of 16-bit frames only the first channel's upper byte survives.
TEST_F(PlayerTest, SixteenBitStereoGivesTheFirstChannelsUpperByte) {
    const size_t frames = 1000;
    std::vector<uint8_t> data = pattern(frames * 4, 37);
    useFile(waveFile(plainFormat(1, 2, 8000, 16), data), L"p16.wav");
    ASSERT_EQ(0, wavePlayer.open());
    ASSERT_TRUE(playToEnd());

    ASSERT_EQ(unsigned(WM_STREAMSTART), window.received.at(0).message);
    EXPECT_EQ(frames, window.received[0].wParam);
    EXPECT_EQ(1600, window.received[0].lParam);
    std::vector<uintptr_t> counts;
    for (const Received& r : window.blocks()) counts.push_back(r.wParam);
    EXPECT_EQ((std::vector<uintptr_t>{400, 400, 200, 0, 0}), counts);
    std::vector<int8_t> samples = allSamples();
    ASSERT_EQ(frames, samples.size());
    for (size_t k = 0; k < frames; ++k) ASSERT_EQ(int8_t(data[4 * k + 1]), samples[k]) << k;
}

TEST_F(PlayerTest, OpenWhilePlayingChangesNothing) {
    Signal half(8000);
    half.appendTones(4000, {{1000, 60}});
    useFile(wavFileBytes(half, WavLayout{}), L"phalf.wav");
    ASSERT_EQ(0, wavePlayer.open());
    ASSERT_TRUE(window.pumpUntil([&] { return window.countOf(WM_SAMPLEBLOCK) >= 1; }, PATIENCE));

    useFile(waveFile(plainFormat(1, 1, 11025, 8), pattern(900, 7)), L"p11025.wav");
    EXPECT_EQ(0, wavePlayer.open());
    EXPECT_TRUE(wavePlayer.isPlaying());
    EXPECT_EQ(8000u, wavePlayer.sampleRate());
    ASSERT_TRUE(playToEnd());

    EXPECT_EQ(1u, window.countOf(WM_STREAMSTART));
    EXPECT_EQ(4000u, window.sampleTotal());
    std::vector<int8_t> samples = allSamples();
    std::vector<int8_t> expected = half.toInt8();
    EXPECT_EQ(expected, samples);
}

// A file cut off inside its data chunk plays what it has, ends like any other
// file, and the player can play the next one.
struct Truncation {
    const char* name;
    uint16_t bits;
    uint32_t declared;  // bytes the data chunk claims
    size_t present;     // bytes the file holds
    size_t samples;     // whole frames among them
};

void PrintTo(const Truncation& c, std::ostream* out) { *out << c.name; }

class TruncatedFileTest : public PlayerTest, public ::testing::WithParamInterface<Truncation> {};

TEST_P(TruncatedFileTest, EndsCleanlyAndTheNextFilePlays) {
    const Truncation& c = GetParam();
    std::vector<uint8_t> data = pattern(c.present, 5);
    useFile(waveFile(plainFormat(1, 1, 8000, c.bits), data, c.declared), L"pcut.wav");
    ASSERT_EQ(0, wavePlayer.open());
    ASSERT_TRUE(playToEnd()) << "no end of stream";
    EXPECT_FALSE(wavePlayer.isPlaying());
    EXPECT_EQ(c.samples, window.sampleTotal());
    std::vector<int8_t> samples = allSamples();
    ASSERT_EQ(c.samples, samples.size());
    for (size_t k = 0; k < c.samples; ++k) {
        int8_t expected = c.bits == 8 ? int8_t(data[k] - 128) : int8_t(data[2 * k + 1]);
        ASSERT_EQ(expected, samples[k]) << k;
    }

    window.received.clear();
    useFile(file900(), L"p900.wav");
    ASSERT_EQ(0, wavePlayer.open());
    ASSERT_TRUE(playToEnd());
    std::vector<uintptr_t> counts;
    for (const Received& r : window.blocks()) counts.push_back(r.wParam);
    EXPECT_EQ((std::vector<uintptr_t>{400, 400, 100, 0, 0}), counts);
}

INSTANTIATE_TEST_SUITE_P(Files, TruncatedFileTest,
                         ::testing::Values(Truncation{"EightBit", 8, 8000, 650, 650},
                                           Truncation{"SixteenBitHalfFrame", 16, 16000, 1001, 500},
                                           Truncation{"InsideTheFirstBuffer", 16, 16000, 301, 150},
                                           Truncation{"NoDataAtAll", 8, 8000, 0, 0},
                                           // a size beyond 2 GiB still counts down, and the file's end ends it
                                           Truncation{"SizeBeyondTwoGigabytes", 8, 0xF0000000u, 650, 650}),
                         [](const ::testing::TestParamInfo<Truncation>& info) { return info.param.name; });

TEST_F(PlayerTest, TwoSecondFileTakesAboutTwoSeconds) {
    Signal tone(8000);
    tone.appendTones(16000, {{697, 40}, {1209, 40}});
    useFile(wavFileBytes(tone, WavLayout{}), L"p2s.wav");
    DWORD start = GetTickCount();
    ASSERT_EQ(0, wavePlayer.open());
    ASSERT_TRUE(window.pumpUntil([&] { return window.firstEnd() >= 0; }, PATIENCE));
    DWORD spent = GetTickCount() - start;
    EXPECT_GE(spent, 1500u);
    EXPECT_LE(spent, 3500u);
    EXPECT_EQ(16000u, window.sampleTotal());
}

// Whether a file ends by itself or is closed halfway, nothing of the player
// (its worker thread, events, device) stays behind, and every stream's blocks
// come in order: its start first, then blocks of at most 400 samples.
TEST_F(PlayerTest, PlayingAndClosingLeaveNoThreadOrHandle) {
    Signal half(8000);
    half.appendTones(4000, {{941, 60}});
    std::vector<uint8_t> halfFile = wavFileBytes(half, WavLayout{});
    useFile(file900(), L"p900.wav");
    ASSERT_EQ(0, wavePlayer.open());  // the audio system makes its own threads once
    ASSERT_TRUE(playToEnd());
    size_t threads = threadCount();
    DWORD handles = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handles);

    for (int cycle = 0; cycle < 6; ++cycle) {
        window.received.clear();
        bool halfway = cycle % 2 == 1;
        useFile(halfway ? halfFile : file900(), halfway ? L"phalf.wav" : L"p900.wav");
        ASSERT_EQ(0, wavePlayer.open()) << cycle;
        if (halfway) {
            ASSERT_TRUE(window.pumpUntil([&] { return window.countOf(WM_SAMPLEBLOCK) >= 2; }, PATIENCE));
            wavePlayer.close();
            EXPECT_FALSE(wavePlayer.isPlaying());
            window.pumpFor(300);
        } else {
            ASSERT_TRUE(playToEnd()) << cycle;
        }
        ASSERT_GE(window.received.size(), 2u);
        EXPECT_EQ(unsigned(WM_STREAMSTART), window.received[0].message);
        for (size_t i = 1; i < window.received.size(); ++i) {
            EXPECT_EQ(unsigned(WM_SAMPLEBLOCK), window.received[i].message);
            EXPECT_LE(window.received[i].wParam, 400u);
        }
        if (halfway) {  // what was posted is the file's beginning, in order
            std::vector<int8_t> samples = allSamples(), expected = half.toInt8();
            ASSERT_LE(samples.size(), expected.size());
            EXPECT_TRUE(std::equal(samples.begin(), samples.end(), expected.begin()));
        }
    }
    DWORD handlesAfter = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handlesAfter);
    EXPECT_EQ(threads, threadCount());
    EXPECT_LE(handlesAfter, handles);
}

}  // namespace
