// zerbafon.exe with no sound server: ctest starts these with PULSE_SERVER
// pointing at a socket that nobody serves, and the program inherits it.
#include <gtest/gtest.h>

#include "tests/window/program_fixture.h"

namespace {

class ProgramWithoutSound : public Program {};

TEST_F(ProgramWithoutSound, NoOutputDeviceShowsCannotOpenWaveout) {
    start();
    ASSERT_TRUE(user.load(fixture("twelve.wav")));
    expectMessage(L"Cannot open waveout device");
    // The range had been set before the device failed.
    EXPECT_EQ(user.progressRange(), 20000);
    EXPECT_EQ(user.progressPosition(), 0);
}

TEST_F(ProgramWithoutSound, FailedRecordingStartShowsCannotOpenWaveinAndStopEndsTheMarquee) {
    start();
    user.command(IDM_RECORD);
    expectMessage(L"Cannot open wavein device");
    EXPECT_TRUE(user.progressStyle() & PBS_MARQUEE);
    EXPECT_TRUE(barMoves()) << "the marquee does not run";
    user.command(IDM_STOPRECORD);
    settle(200);
    EXPECT_FALSE(barMoves()) << "the marquee still runs";
    EXPECT_TRUE(user.progressStyle() & PBS_MARQUEE);  // the style stays
}

}  // namespace
