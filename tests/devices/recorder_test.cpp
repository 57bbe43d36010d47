// WaveRecorder on the real input device: the monitor of the session's null sink,
// so what the test plays into the sink comes back as the recording.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <cmath>

#include "analysis/messages.h"
#include "audio/wave_recorder.h"
#include "tests/devices/test_window.h"
#include "tools/tone_generator.h"

namespace {

const DWORD PATIENCE = 10000;  // ms

// Plays 16-bit mono samples at 8000 Hz on the default output, beside the sources.
class TestTone {
public:
    bool play(const Signal& signal) {
        std::vector<uint8_t> file = wavFileBytes(signal, WavLayout{8000, 16, 1});
        pcm.assign(file.begin() + 44, file.end());  // the canonical header is 44 bytes
        WAVEFORMATEX format = {WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
        if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) return false;
        header = {};
        header.lpData = reinterpret_cast<LPSTR>(pcm.data());
        header.dwBufferLength = DWORD(pcm.size());
        waveOutPrepareHeader(device, &header, sizeof header);
        return waveOutWrite(device, &header, sizeof header) == MMSYSERR_NOERROR;
    }
    bool done() const { return (header.dwFlags & WHDR_DONE) != 0; }
    ~TestTone() {
        if (device == nullptr) return;
        waveOutReset(device);
        waveOutUnprepareHeader(device, &header, sizeof header);
        waveOutClose(device);
    }

private:
    HWAVEOUT device = nullptr;
    WAVEHDR header = {};
    std::vector<uint8_t> pcm;
};

// The share of a block's power that lies at the frequency: 1 for a pure tone
// with a whole number of periods in the block, near 0 for one far from it.
double powerShare(const std::vector<int8_t>& x, double frequency) {
    double c = 0, s = 0, power = 0;
    for (size_t n = 0; n < x.size(); ++n) {
        double angle = 2 * M_PI * frequency * double(n) / WaveRecorder::SAMPLE_RATE;
        c += x[n] * std::cos(angle);
        s += x[n] * std::sin(angle);
        power += double(x[n]) * x[n];
    }
    if (power == 0) return 0;
    return 2 * (c * c + s * s) / (double(x.size()) * power);
}

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(window.create()); }
    void TearDown() override {
        window.destroy();
        for (const Received& r : window.received) {
            if (r.message != WM_SAMPLEBLOCK) continue;
            EXPECT_NE(0u, r.wParam) << "a recording posted a count-0 block";
        }
    }

    bool waitForBlocks(size_t n) {
        return window.pumpUntil([&] { return window.countOf(WM_SAMPLEBLOCK) >= n; }, PATIENCE);
    }
    // Stops, takes what the stop posted, then makes sure nothing follows.
    void stopAndCheckSilence() {
        EXPECT_EQ(0, waveRecorder.stop());  // a buffer still queued would make the close fail
        EXPECT_FALSE(waveRecorder.isRecording());
        window.dispatchPending();
        size_t seen = window.received.size();
        window.pumpFor(300);
        EXPECT_EQ(seen, window.received.size()) << "blocks after stop";
    }

    TestWindow window;
};

TEST_F(RecorderTest, DeliversBlocksOf400AtAbout20PerSecond) {
    ASSERT_EQ(0, waveRecorder.start());
    EXPECT_TRUE(waveRecorder.isRecording());
    ASSERT_TRUE(waitForBlocks(1));
    DWORD first = window.blocks()[0].time;
    window.pumpUntil([&] { return GetTickCount() - first >= 2000; }, 3000);
    size_t inTwoSeconds = 0;
    for (const Received& r : window.blocks()) {
        EXPECT_EQ(400u, r.wParam);
        inTwoSeconds += r.time - first < 2000;
    }
    EXPECT_GE(inTwoSeconds, 30u);
    EXPECT_LE(inTwoSeconds, 50u);

    ASSERT_EQ(unsigned(WM_STREAMSTART), window.received.at(0).message);
    EXPECT_EQ(0u, window.received[0].wParam);
    EXPECT_EQ(800, window.received[0].lParam);
    stopAndCheckSilence();
}

// A 1000 Hz tone played into the sink comes back with its power at 1000 Hz.
TEST_F(RecorderTest, ToneIntoTheSinkArrivesAtItsFrequency) {
    ASSERT_EQ(0, waveRecorder.start());
    ASSERT_TRUE(waitForBlocks(2));
    Signal signal(8000);
    signal.appendTones(8000, {{1000, 4}});  // 16-bit amplitude 1024: recorded ×16 as 64, below the wrap
    TestTone tone;
    ASSERT_TRUE(tone.play(signal));
    ASSERT_TRUE(window.pumpUntil([&] { return tone.done(); }, PATIENCE));
    window.pumpFor(300);
    stopAndCheckSilence();

    size_t toneBlocks = 0;
    for (const Received& r : window.blocks()) {
        if (r.samples.size() != 400) continue;
        double squares = 0;
        for (int8_t v : r.samples) squares += double(v) * v;
        double rms = std::sqrt(squares / 400);
        if (rms > 30 && powerShare(r.samples, 1000) > 0.7 && powerShare(r.samples, 1400) < 0.05) ++toneBlocks;
    }
    EXPECT_GE(toneBlocks, 10u) << "of " << window.blocks().size() << " blocks";
}

TEST_F(RecorderTest, StartWhileRecordingChangesNothing) {
    ASSERT_EQ(0, waveRecorder.start());
    ASSERT_TRUE(waitForBlocks(2));
    EXPECT_EQ(0, waveRecorder.start());
    EXPECT_TRUE(waveRecorder.isRecording());
    size_t before = window.countOf(WM_SAMPLEBLOCK);
    window.pumpFor(1000);
    size_t inOneSecond = window.countOf(WM_SAMPLEBLOCK) - before;
    EXPECT_GE(inOneSecond, 14u);
    EXPECT_LE(inOneSecond, 26u);  // a second capture would double it
    EXPECT_EQ(1u, window.countOf(WM_STREAMSTART));
    stopAndCheckSilence();
}

// Every stop, whenever it comes, takes both buffers back for good, posts only
// what they recorded (never a count of 0), and leaves nothing running; a new
// start captures again.
TEST_F(RecorderTest, StopRequeuesNothingAndStartCapturesAgain) {
    ASSERT_EQ(0, waveRecorder.start());
    ASSERT_TRUE(waitForBlocks(3));
    stopAndCheckSilence();
    size_t threads = threadCount();
    DWORD handles = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handles);

    const DWORD delays[] = {0, 0, 5, 20, 45, 70, 110};  // ms between start and stop
    for (DWORD delay : delays) {
        ASSERT_EQ(0, waveRecorder.start());
        window.pumpFor(delay);
        stopAndCheckSilence();
    }
    for (int cycle = 0; cycle < 2; ++cycle) {
        size_t before = window.countOf(WM_SAMPLEBLOCK);
        ASSERT_EQ(0, waveRecorder.start());
        ASSERT_TRUE(waitForBlocks(before + 3)) << "no capture after a stop";
        stopAndCheckSilence();
    }
    for (const Received& r : window.blocks()) EXPECT_LE(r.wParam, 400u);
    EXPECT_EQ(threads, threadCount());
    DWORD handlesAfter = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handlesAfter);
    EXPECT_LE(handlesAfter, handles);
}

TEST_F(RecorderTest, StopWhenIdleReturnsZero) { EXPECT_EQ(0, waveRecorder.stop()); }

}  // namespace
