// ToneDetector::feedBuffer against feed, sample by sample: the same blocks bit for
// bit whatever the rate, the signal, the buffer lengths and the state it starts in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/processor_features.h"
#include "analysis/tone_detector.h"
#include "analysis/tone_rows.h"
#include "tests/analysis/detector_run.h"
#include "tools/tone_generator.h"

namespace {

std::vector<int8_t> keysInNoise(uint32_t rate, double amplitude, double noise, size_t blocks) {
    Signal signal(rate);
    size_t length = blocks * 256 * ((rate + 15999) / 16000) + 97;  // a partial block at the end
    const std::string keys = "159#*0";
    for (size_t k = 0; signal.length() < length; ++k) {
        signal.appendSilence(rate / 40);
        signal.appendKey(keys[k % keys.size()], rate / 15, amplitude);
    }
    signal.addNoise(noise, uint32_t(rate));
    std::vector<int8_t> samples = signal.toInt8();
    samples.resize(length);
    return samples;
}

std::vector<Energies> viaBuffers(ToneDetector& detector, const std::vector<int8_t>& samples, size_t buffer,
                                 const ToneRows* rows) {
    std::vector<Energies> blocks;
    std::vector<ToneEnergies> out;
    for (size_t at = 0; at < samples.size(); at += buffer) {
        size_t n = std::min(buffer, samples.size() - at);
        out.resize(detector.blocksIn(n));
        size_t written = detector.feedBuffer(samples.data() + at, n, rows, out.data());
        EXPECT_LE(written, out.size());
        for (size_t b = 0; b < written; ++b) {
            Energies e;
            for (int i = 0; i < 8; ++i) e[i] = out[b].entries[i];
            blocks.push_back(e);
        }
    }
    return blocks;
}

struct BufferCase {
    uint32_t rate;
    double amplitude;  // of each tone of a key; above 63 a pair can wrap the sums
    double noise;
    size_t buffer;     // samples per feedBuffer call
};

TEST(FeedBuffer, GivesTheBlocksOfFeed) {
    const BufferCase cases[] = {
        {8000, 50, 10, 256},        // whole blocks
        {8000, 50, 10, 4096},
        {8000, 120, 8, 400},        // loud, and buffers that cut blocks
        {8000, 30, 60, 1},          // one sample at a time: never a whole block
        {8000, 50, 10, 255},
        {11025, 60, 5, 257},
        {16000, 45, 20, 100000},
        {16001, 50, 10, 512},       // D = 2
        {22050, 50, 10, 1000},
        {44100, 60, 10, 768 * 4},   // D = 3, whole blocks of 768
        {44100, 100, 30, 770},      // buffers that cut averaging groups
        {48000, 50, 10, 8820},
        {96000, 127, 127, 1536},    // D = 6, clipped noise
        {192000, 50, 10, 4099},     // D = 12
        {1000, 50, 10, 300},        // increments past half a circle
        {64000000, 50, 10, 1 << 20},  // D = 4000, the largest group divided by reciprocal
        {64016000, 50, 10, 1 << 20},  // D = 4001, divided
    };
    buildTables();
    for (const BufferCase& c : cases) {
        SCOPED_TRACE("rate " + std::to_string(c.rate) + " buffer " + std::to_string(c.buffer));
        std::vector<int8_t> samples = keysInNoise(c.rate, c.amplitude, c.noise, c.rate > 1000000 ? 3 : 40);
        ToneRows rows;
        ToneDetector probe;
        probe.setRate(c.rate);
        ASSERT_TRUE(rows.build(probe.allIncrements()));
        // Through shared rows, and through rows made block by block as short inputs go.
        const ToneRows* choices[] = {&rows, nullptr};
        for (const ToneRows* shared : choices) {
            SCOPED_TRACE(shared ? "shared rows" : "rows made per block");
            ToneDetector reference, fast;
            reference.setRate(c.rate);
            fast.setRate(c.rate);
            std::vector<Energies> expected = runDetector(reference, samples);
            ASSERT_GE(expected.size(), 3u);
            std::vector<Energies> got = viaBuffers(fast, samples, c.buffer, shared);
            ASSERT_EQ(got.size(), expected.size());
            for (size_t b = 0; b < got.size(); ++b) ASSERT_EQ(got[b], expected[b]) << "block " << b;
            // Both stand where the same next sample completes the same block.
            std::vector<int8_t> rest(256 * fast.groupSize() - 97 % (256 * fast.groupSize()), 33);
            EXPECT_EQ(viaBuffers(fast, rest, rest.size(), shared), runDetector(reference, rest));
        }
    }
}

// States and rows the block path cannot use (or rows of another rate, passed over
// for rows made per block) must still give feed's blocks.
TEST(FeedBuffer, FallsBackWhereRowsDoNotServe) {
    buildTables();
    std::vector<int8_t> samples = keysInNoise(8000, 50, 10, 30);
    ToneRows rows8000, rows11025;
    ToneDetector at8000, at11025;
    at8000.setRate(8000);
    at11025.setRate(11025);
    ASSERT_TRUE(rows8000.build(at8000.allIncrements()));
    ASSERT_TRUE(rows11025.build(at11025.allIncrements()));

    struct Start {
        const char* what;
        int partial;          // samples fed one by one first
        const ToneRows* rows;
    };
    const Start starts[] = {
        {"no rows", 0, nullptr},
        {"rows of another rate", 0, &rows11025},
        {"phases with a lower byte", 77, &rows8000},  // a reset mid-block leaves phases the rows do not hold
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(s.what);
        ToneDetector reference, fast;
        reference.setRate(8000);
        fast.setRate(8000);
        std::vector<int8_t> head(samples.begin(), samples.begin() + s.partial);
        runDetector(reference, head);
        viaBuffers(fast, head, 1, s.rows);
        reference.reset();
        fast.reset();
        EXPECT_EQ(viaBuffers(fast, samples, 1024, s.rows), runDetector(reference, samples));
    }
}

// The AVX2 copy of makeRow gives the baseline's rows: every start, for the
// increments of rates whose steps wrap differently (and a step of 0 and of 255).
TEST(FeedBuffer, EveryCopyOfMakeRowGivesTheSameRows) {
    if (!makeRowAvx2 || !processorHasAvx2()) GTEST_SKIP() << "no AVX2 copy to run here";
    buildTables();
    std::vector<uint16_t> increments = {0, 1, 0xFF00, 0xFFFF};
    for (uint32_t rate : {8000u, 11025u, 44100u, 1000u}) {
        ToneDetector detector;
        detector.setRate(rate);
        increments.insert(increments.end(), detector.allIncrements(), detector.allIncrements() + TONE_COUNT);
    }
    for (uint16_t increment : increments) {
        uint8_t steps[ToneRows::ROW_LENGTH];
        rowSteps(increment, steps);
        for (int start = 0; start < 256; ++start) {
            int8_t plain[ToneRows::ROW_LENGTH], wide[ToneRows::ROW_LENGTH];
            makeRowBaseline(steps, uint8_t(start), plain);
            makeRowAvx2(steps, uint8_t(start), wide);
            ASSERT_EQ(std::vector<int8_t>(plain, plain + 256), std::vector<int8_t>(wide, wide + 256))
                << "increment " << increment << " start " << start;
        }
    }
}

// A detector put at block b gives what one fed from the start gives from block b on.
TEST(FeedBuffer, StartAtBlockTakesUpThePhasesOfThatBlock) {
    buildTables();
    for (uint32_t rate : {8000u, 44100u, 1000u}) {
        SCOPED_TRACE(rate);
        std::vector<int8_t> samples = keysInNoise(rate, 50, 10, 40);
        ToneDetector whole;
        whole.setRate(rate);
        whole.reset();
        std::vector<Energies> all = runDetector(whole, samples);
        size_t blockSamples = 256 * whole.groupSize();
        for (uint64_t b : {uint64_t(0), uint64_t(1), uint64_t(13), uint64_t(39)}) {
            ToneDetector part;
            part.setRate(rate);
            part.startAtBlock(b);
            std::vector<int8_t> rest(samples.begin() + b * blockSamples, samples.end());
            std::vector<Energies> tail = runDetector(part, rest);
            EXPECT_EQ(tail, std::vector<Energies>(all.begin() + b, all.end())) << "block " << b;
        }
    }
}

}  // namespace
