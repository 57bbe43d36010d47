// The input decoders against the detectors fed directly: every sample of the file
// must reach a fresh detector once, in order, across piece boundaries, and the
// file's end must cut the stream where the player cuts it.
#include "library/input_decoders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/key_classifier.h"
#include "audio/sample_conversion.h"
#include "audio/sample_layout.h"
#include "tests/analysis/detector_run.h"
#include "tools/tone_generator.h"

namespace {

const size_t HEADER = 44;  // the generator's canonical header: RIFF, fmt (16 bytes), data

std::basic_string<PathChar> pathOf(const std::string& name) { return std::basic_string<PathChar>(name.begin(), name.end()); }

Signal keysInNoise(uint32_t rate, int rounds = 1) {
    Signal signal(rate);
    for (int round = 0; round < rounds; ++round) {
        for (char key : std::string("159#")) {
            signal.appendSilence(rate / 20);
            signal.appendKey(key, rate / 10, 50);
        }
    }
    signal.appendSilence(rate / 20 + 77);  // a partial last block
    signal.addNoise(12, 7);
    return signal;
}

// The first channel's samples as the player converts them, read straight from the file's bytes.
std::vector<int8_t> firstChannel(const std::vector<uint8_t>& file, const WavLayout& layout, size_t dataBytes) {
    size_t frame = layout.channels * (layout.bitsPerSample / 8);
    std::vector<int8_t> samples;
    for (size_t at = HEADER; at + frame <= HEADER + dataBytes; at += frame)
        samples.push_back(layout.bitsPerSample == 8 ? int8_t(file[at] - 128) : int8_t(file[at + 1]));
    return samples;
}

std::vector<Energies> reference(uint32_t rate, const std::vector<int8_t>& samples) {
    buildTables();
    ToneDetector detector;  // phases 0, as at program start
    detector.setRate(rate);
    detector.reset();
    return runDetector(detector, samples);
}

std::vector<BlockResult> decodeAll(GridInput& input, const std::string& name) {
    std::vector<BlockResult> blocks;
    EXPECT_EQ(input.open(pathOf(name).c_str()), WAV_OK) << name;
    input.decodeRest([&](const BlockResult& block) { blocks.push_back(block); });
    const uint8_t* bytes;
    uint32_t length;
    EXPECT_FALSE(input.reader.next(bytes, length)) << "the stream stays ended";
    return blocks;
}

void expectSameBlocks(const std::vector<BlockResult>& decoded, const std::vector<Energies>& expected) {
    ASSERT_EQ(decoded.size(), expected.size());
    for (size_t k = 0; k < decoded.size(); ++k) {
        EXPECT_EQ(decoded[k].index, k);
        for (int i = 0; i < 8; ++i) ASSERT_EQ(decoded[k].energies.entries[i], expected[k][i]) << "block " << k << " entry " << i;
        EXPECT_EQ(decoded[k].key, classifyKey(toToneEnergies(expected[k]))) << "block " << k;
    }
}

struct FileCase {
    const char* name;
    WavLayout layout;
    size_t cutBytes;  // bytes of sample data removed from the end of the file (the header still declares them)
    int rounds = 1;   // of the keys: 8 make enough blocks for the decoder to use the shared rows
};

TEST(InputDecoders, GiveTheBlocksOfTheWholeFileFedToAFreshDetector) {
    const FileCase cases[] = {
        {"decoder_8k_u8_mono.wav", {8000, 8, 1}, 0},
        {"decoder_8k_s16_mono.wav", {8000, 16, 1}, 0},
        {"decoder_44k_s16_stereo.wav", {44100, 16, 2}, 0},   // groups of 3, buffers of 8820 bytes
        {"decoder_48k_u8_stereo.wav", {48000, 8, 2}, 0},
        // Cut off: whole frames of what is there, then the end, as the player does.
        {"decoder_8k_u8_cut.wav", {8000, 8, 1}, 1234},
        {"decoder_8k_s16_cut_mid_frame.wav", {8000, 16, 1}, 1001},
        {"decoder_44k_s16_stereo_cut.wav", {44100, 16, 2}, 4097},
        {"decoder_8k_s16_long.wav", {8000, 16, 1}, 0, 8},
        {"decoder_44k_s16_stereo_long_cut.wav", {44100, 16, 2}, 3001, 8},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        Signal signal = keysInNoise(c.layout.sampleRate, c.rounds);
        std::vector<uint8_t> file = wavFileBytes(signal, c.layout);
        size_t dataBytes = file.size() - HEADER - c.cutBytes;
        file.resize(HEADER + dataBytes);
        ASSERT_TRUE(writeFile(c.name, file));

        GridInput input;
        std::vector<BlockResult> decoded = decodeAll(input, c.name);
        std::vector<int8_t> samples = firstChannel(file, c.layout, dataBytes);
        std::vector<Energies> expected = reference(c.layout.sampleRate, samples);
        ASSERT_GE(expected.size(), 10u);
        expectSameBlocks(decoded, expected);
        EXPECT_EQ(input.decoder.blocksTaken(), expected.size());
        std::remove(c.name);
    }
}

// With the q24 detector: the presses of the whole file's first channel at full
// resolution fed to a detector in one piece, whatever the pieces.
TEST(InputDecoders, GiveTheQ24PressesOfTheWholeFile) {
    const FileCase cases[] = {
        {"decoder_q24_8k_u8_mono.wav", {8000, 8, 1}, 0},
        {"decoder_q24_8k_s16_mono.wav", {8000, 16, 1}, 0},
        {"decoder_q24_44k_s16_stereo.wav", {44100, 16, 2}, 0},
        // Cut inside the last tone: the end of the stream closes the press.
        {"decoder_q24_8k_s16_cut.wav", {8000, 16, 1}, 1001},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        Signal signal = keysInNoise(c.layout.sampleRate);
        std::vector<uint8_t> file = wavFileBytes(signal, c.layout);
        size_t dataBytes = file.size() - HEADER - c.cutBytes;
        file.resize(HEADER + dataBytes);
        ASSERT_TRUE(writeFile(c.name, file));

        Q24Input input;
        ASSERT_EQ(input.open(pathOf(c.name).c_str()), WAV_OK);
        std::vector<Q24Press> decoded;
        input.decodeRest([&](const Q24Press& press) { decoded.push_back(press); });

        SampleLayout layout;
        ASSERT_EQ(describeSamples(file.data() + 20, 16, layout), WAV_OK);
        std::vector<float> samples(dataBytes);
        samples.resize(convertFramesToFloat(layout, file.data() + HEADER, uint32_t(dataBytes), samples.data()));
        Q24Detector direct;
        direct.setRate(c.layout.sampleRate);
        direct.feed(samples.data(), samples.size());
        direct.finish();
        ASSERT_EQ(decoded.size(), direct.presses().size());
        EXPECT_GE(decoded.size(), 3u);
        for (size_t k = 0; k < decoded.size(); ++k) {
            EXPECT_EQ(decoded[k].key, direct.presses()[k].key) << "press " << k;
            EXPECT_EQ(decoded[k].startSample, direct.presses()[k].startSample) << "press " << k;
            EXPECT_EQ(decoded[k].endSample, direct.presses()[k].endSample) << "press " << k;
        }
        input.reader.close();
        std::remove(c.name);
    }
}

TEST(InputDecoders, StartEveryFileWithAFreshDetector) {
    // The detector's phases run on from file to file in a program that plays several;
    // each file decoded here must give what it gives as the first file played.
    WavLayout layout;
    Signal first = keysInNoise(8000), second(8000);
    second.appendSilence(333);  // leaves the phases of the first file's detector somewhere else
    second.appendKey('2', 4000, 60);
    ASSERT_TRUE(writeFile("decoder_fresh_1.wav", wavFileBytes(first, layout)));
    ASSERT_TRUE(writeFile("decoder_fresh_2.wav", wavFileBytes(second, layout)));

    GridInput input;
    decodeAll(input, "decoder_fresh_1.wav");
    std::vector<BlockResult> decoded = decodeAll(input, "decoder_fresh_2.wav");
    expectSameBlocks(decoded, reference(8000, second.toInt8()));
    std::remove("decoder_fresh_1.wav");
    std::remove("decoder_fresh_2.wav");
}

TEST(InputDecoders, BlockStartsCountInputSamplesOfTheDetectorsGroups) {
    struct Rate {
        uint32_t rate;
        double secondsOfBlock;  // 256·D / rate
    };
    const Rate rates[] = {{8000, 256.0 / 8000}, {16000, 256.0 / 16000}, {44100, 768.0 / 44100}, {96000, 1536.0 / 96000}};
    for (const Rate& r : rates) {
        Signal signal(r.rate);
        signal.appendSilence(16);
        ASSERT_TRUE(writeFile("decoder_rate.wav", wavFileBytes(signal, WavLayout{r.rate, 8, 1})));
        GridInput input;
        ASSERT_EQ(input.open(pathOf("decoder_rate.wav").c_str()), WAV_OK);
        EXPECT_EQ(input.reader.sampleRate(), r.rate);
        const BlockTiming& timing = input.decoder.timing();
        EXPECT_DOUBLE_EQ(timing.blockStart(0), 0.0);
        EXPECT_DOUBLE_EQ(timing.blockStart(3), 3 * r.secondsOfBlock) << r.rate;
        // Past 2^32 input samples the count must not wrap.
        EXPECT_DOUBLE_EQ(timing.blockStart(40000000), 40000000 * r.secondsOfBlock) << r.rate;
        input.reader.close();
    }
    std::remove("decoder_rate.wav");
}

}  // namespace

// A channel past the input's own is told by its code, whatever the input and
// however its words read; the words stay for the command line to print.
TEST(InputDecoders, NameAMissingChannelByItsCode) {
    Signal signal = keysInNoise(8000);
    WavLayout mono{8000, 16, 1}, stereo{8000, 16, 2};
    ASSERT_TRUE(writeFile("decoder_channel_mono.wav", wavFileBytes(signal, mono)));
    ASSERT_TRUE(writeFile("decoder_channel_stereo.wav", wavFileBytes(signal, stereo)));
    struct Case {
        const char* name;
        bool raw;
        uint32_t channels, channel;
        int result;
        const char* failure;
    } cases[] = {
        {"decoder_channel_mono.wav", false, 1, 0, WAV_OK, ""},
        {"decoder_channel_mono.wav", false, 1, 1, INPUT_NO_CHANNEL, "no channel 2 (it has 1)"},
        {"decoder_channel_stereo.wav", false, 2, 1, WAV_OK, ""},
        {"decoder_channel_stereo.wav", false, 2, 2, INPUT_NO_CHANNEL, "no channel 3 (it has 2)"},
        {"decoder_channel_stereo.wav", true, 3, 2, WAV_OK, ""},  // its bytes as 3 raw channels
        {"decoder_channel_stereo.wav", true, 3, 3, INPUT_NO_CHANNEL, "no channel 4 (it has 3)"},
        {"decoder_channel_none.wav", false, 1, 5, WAV_CANNOT_OPEN, ""},  // opened first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.raw ? " raw" : "") + " channel " + std::to_string(c.channel));
        InputKind kind;
        kind.raw = c.raw;
        kind.encoding = "s16le";
        kind.rate = 8000;
        kind.channels = c.channels;
        kind.channel = c.channel;
        Q24Input input;
        EXPECT_EQ(input.open(pathOf(c.name).c_str(), kind), c.result);
        EXPECT_EQ(input.reader.failure(), c.failure);
        input.reader.close();
    }
    std::remove("decoder_channel_mono.wav");
    std::remove("decoder_channel_stereo.wav");
}

#ifndef _WIN32
namespace {

// The descriptors of this process on a file whose name holds text.
int descriptorsOn(const std::string& text) {
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
        if (!error && target.string().find(text) != std::string::npos) ++count;
    }
    return count;
}

}  // namespace

// A channel after the first is reached by a seek in a regular file; where the
// seek fails (the read shim's, as ctest's decode_tests.seek_failure runs this),
// the open fails with its code and no words, and leaves the file closed.
TEST(InputDecoders, CloseTheFileWhenTheSeekToItsChannelFails) {
    const char* failing = std::getenv("SEEK_FAILURE_PATH");
    if (!failing || std::string(failing) != "decoder_seek.wav") GTEST_SKIP() << "only with seeks failing (LD_PRELOAD)";
    ASSERT_TRUE(writeFile("decoder_seek.wav", wavFileBytes(keysInNoise(8000), WavLayout{8000, 16, 2})));
    struct Case {
        bool raw;
        const char* failsFrom;  // the WAV file's own seek to its data, at 44, goes through
    } cases[] = {{false, "45"}, {true, "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw ? "raw" : "WAV");
        setenv("SEEK_FAILURE_AT", c.failsFrom, 1);
        InputKind kind;
        kind.raw = c.raw;
        kind.encoding = "s16le";
        kind.rate = 8000;
        kind.channels = 2;
        kind.channel = 1;
        Q24Input input;
        EXPECT_EQ(input.open(pathOf("decoder_seek.wav").c_str(), kind), INPUT_OTHER_FORMAT_FAILED);
        EXPECT_EQ(input.reader.failure(), "");
        EXPECT_EQ(descriptorsOn("decoder_seek.wav"), 0);
    }
    unsetenv("SEEK_FAILURE_AT");
    std::remove("decoder_seek.wav");
}
#endif
