// The sources when the sound server cannot be reached: ctest runs this program
// with PULSE_SERVER naming a socket nobody serves, so no wave device opens.
#include <gtest/gtest.h>

#include "analysis/messages.h"
#include "audio/wave_player.h"
#include "audio/wave_recorder.h"
#include "tests/devices/test_window.h"
#include "tests/devices/wav_fixtures.h"

namespace {

class NoDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(window.create()); }
    void TearDown() override { window.destroy(); }
    TestWindow window;
};

// The stream was announced before the device refused; afterwards no file stays
// open (it can be deleted) and the player is idle, so the next open tries again.
TEST_F(NoDeviceTest, PlayerGivesMinus6AndLeavesNothingOpen) {
    std::vector<uint8_t> bytes = waveFile(plainFormat(1, 1, 8000, 8), std::vector<uint8_t>(900, 128));
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::wstring path = useFile(bytes, L"nodev.wav");
        EXPECT_EQ(-6, wavePlayer.open()) << attempt;
        EXPECT_FALSE(wavePlayer.isPlaying());
        EXPECT_TRUE(DeleteFileW(path.c_str())) << "the file is still open";
    }
    window.pumpFor(100);
    ASSERT_EQ(2u, window.received.size());
    for (const Received& r : window.received) {
        EXPECT_EQ(unsigned(WM_STREAMSTART), r.message);
        EXPECT_EQ(900u, r.wParam);
    }
}

// Format records that must not reach the device are refused by the reader,
// before anything is posted and before the device is asked (which would give -6
// here): one that cannot be converted, and one whose cbSize announces extra
// bytes beyond its chunk, which the device would read past the record's block.
TEST_F(NoDeviceTest, FormatsRefusedBeforeTheDevice) {
    struct Refused {
        const char* name;
        std::vector<uint8_t> extra;  // cbSize and what follows it in the chunk
        uint16_t tag, bits;
        int result;
    };
    const Refused cases[] = {
        {"Microsoft ADPCM", {2, 0, 0xF9, 0x01}, 2, 4, -8},  // cbSize 2, 505 samples per block
        {"PCM with cbSize 22 in 20 bytes", {22, 0, 0, 0}, 1, 8, -4},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> format = plainFormat(c.tag, 1, 8000, c.bits);
        format.insert(format.end(), c.extra.begin(), c.extra.end());
        std::wstring path = useFile(waveFile(format, std::vector<uint8_t>(512, 0)), L"refused.wav");
        EXPECT_EQ(c.result, wavePlayer.open());
        EXPECT_FALSE(wavePlayer.isPlaying());
        EXPECT_TRUE(DeleteFileW(path.c_str()));
        window.pumpFor(100);
        EXPECT_TRUE(window.received.empty());
    }
}

TEST_F(NoDeviceTest, RecorderGivesMinus7) {
    EXPECT_EQ(-7, waveRecorder.start());
    EXPECT_FALSE(waveRecorder.isRecording());
    EXPECT_EQ(0, waveRecorder.stop());
    EXPECT_EQ(-7, waveRecorder.start());
    window.pumpFor(100);
    ASSERT_EQ(2u, window.received.size());
    for (const Received& r : window.received) {
        EXPECT_EQ(unsigned(WM_STREAMSTART), r.message);
        EXPECT_EQ(0u, r.wParam);
        EXPECT_EQ(800, r.lParam);
    }
}

}  // namespace
