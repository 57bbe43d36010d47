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

// A format that cannot be converted is refused by the reader, before anything
// is posted and before the device is asked (which would give -6 here).
TEST_F(NoDeviceTest, UnsupportedFormatGivesMinus8BeforeTheDevice) {
    std::vector<uint8_t> format = plainFormat(2, 1, 8000, 4);  // Microsoft ADPCM
    format.insert(format.end(), {2, 0, 0xF9, 0x01});            // cbSize 2, 505 samples per block
    std::wstring path = useFile(waveFile(format, std::vector<uint8_t>(512, 0)), L"adpcm.wav");
    EXPECT_EQ(-8, wavePlayer.open());
    EXPECT_FALSE(wavePlayer.isPlaying());
    EXPECT_TRUE(DeleteFileW(path.c_str()));
    window.pumpFor(100);
    EXPECT_TRUE(window.received.empty());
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
