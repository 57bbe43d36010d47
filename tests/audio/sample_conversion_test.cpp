/*
 * Checks the two ways from raw audio bytes to samples: convertFrames to signed 8-bit values and
 * convertFramesToFloat to floats from -1 to just below 1. Both take the first channel of each
 * whole frame, and tables of known values cover each encoding, its limits and odd input such as
 * NaN. The float table serves twice, first through the general entry point and then through each
 * implementation in FloatConversions, which must agree with it exactly. recordedSample, the
 * mapping for recorded input, is checked on its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "audio/sample_conversion.h"

namespace {

// msbOffset is the place of the first channel's most significant byte within the frame. Samples
// are little-endian, so it is 1 for 16-bit and 2 for 24-bit, in stereo as in mono.
SampleLayout layoutOf(SampleEncoding encoding, uint32_t frameSize, uint32_t msbOffset = 0) {
    SampleLayout layout;
    layout.sampleRate = 8000;
    layout.frameSize = frameSize;
    layout.encoding = encoding;
    layout.msbOffset = msbOffset;
    return layout;
}

std::vector<int8_t> convert(const SampleLayout& layout, const std::vector<uint8_t>& bytes) {
    // A frame takes at least one byte, so one output place per input byte is enough. The returned
    // count then cuts the vector to the samples written.
    std::vector<int8_t> out(bytes.size());
    out.resize(convertFrames(layout, bytes.data(), uint32_t(bytes.size()), out.data()));
    return out;
}

// G.711 expansion to linear 16-bit, then its upper byte (rounded down for negative
// values: A-law 0x55 is -8, which gives -1).
struct CodeCase {
    uint8_t code;
    int8_t alaw;
    int8_t mulaw;
};

const CodeCase codeCases[] = {
    {0x00, -22, -126}, {0x01, -21, -122}, {0x0F, -27, -66}, {0x2A, -126, -21}, {0x55, -1, -3}, {0x7F, -4, 0},
    {0x80, 21, 125},   {0xA0, 86, 30},    {0xAA, 126, 20},  {0xD5, 0, 2},      {0xEF, 6, 0},   {0xFF, 3, 0},
};

TEST(SampleConversion, TelephoneCodes) {
    for (const CodeCase& c : codeCases) {
        EXPECT_EQ(convert(layoutOf(ENCODING_ALAW, 1), {c.code})[0], c.alaw) << "A-law code " << int(c.code);
        EXPECT_EQ(convert(layoutOf(ENCODING_MULAW, 1), {c.code})[0], c.mulaw) << "mu-law code " << int(c.code);
    }
}

// Every A-law and µ-law code of one sign mirrors the code of the other sign, up to
// the rounding down of negative values.
TEST(SampleConversion, TelephoneCodesAreSymmetric) {
    // Codes with bit 0x80 set are the positive ones. Rounding down costs the negative side one
    // step unless the value is a multiple of 256: A-law 0x2A and 0xAA give -126 and 126, but
    // mu-law 0x00 and 0x80 give -126 and 125.
    for (int code = 0; code < 128; ++code) {
        int8_t negativeA = convert(layoutOf(ENCODING_ALAW, 1), {uint8_t(code)})[0];
        int8_t positiveA = convert(layoutOf(ENCODING_ALAW, 1), {uint8_t(code | 0x80)})[0];
        EXPECT_TRUE(negativeA == -positiveA || negativeA == -positiveA - 1) << "A-law code " << code;
        int8_t negativeMu = convert(layoutOf(ENCODING_MULAW, 1), {uint8_t(code)})[0];
        int8_t positiveMu = convert(layoutOf(ENCODING_MULAW, 1), {uint8_t(code | 0x80)})[0];
        EXPECT_TRUE(negativeMu == -positiveMu || negativeMu == -positiveMu - 1) << "mu-law code " << code;
    }
}

struct FloatCase {
    float value;
    int8_t sample;
};

const FloatCase floatCases[] = {
    {0.0f, 0},       {-0.0f, 0},       {1.0f / 128, 1},  {-1.0f / 256, -1}, {127.5f / 128, 127},
    {-127.5f / 128, -128}, {1.0f, 127}, {-1.0f, -128},  {-1.5f, -128},     {1e30f, 127},
    {std::numeric_limits<float>::infinity(), 127},      {-std::numeric_limits<float>::infinity(), -128},
    {std::numeric_limits<float>::quiet_NaN(), 0},
};

TEST(SampleConversion, FloatIsFlooredAndClamped) {
    for (const FloatCase& c : floatCases) {
        uint32_t bits;
        std::memcpy(&bits, &c.value, sizeof bits);
        // Shifts put the low byte first whatever the byte order of the machine running the test.
        std::vector<uint8_t> bytes = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
        EXPECT_EQ(convert(layoutOf(ENCODING_FLOAT_32, 4), bytes)[0], c.sample) << "value " << c.value;
    }
}

// One sample per whole frame, from the frame's own first byte; a piece shorter than
// a frame at the end gives nothing.
TEST(SampleConversion, WholeFramesOnly) {
    SampleLayout stereo24 = layoutOf(ENCODING_SIGNED_MSB, 6, 2);
    // Two frames of six bytes and three bytes over. The rest holds a full first-channel sample,
    // 0x20 at the top, but no whole frame, so it must not appear. The 0x7F bytes belong to the
    // second channel and would show up as 127 if the wrong one were read.
    std::vector<uint8_t> bytes = {0x00, 0x00, 0x10, 0x00, 0x00, 0x7F, 0x00, 0x00, 0xF0, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x20};
    EXPECT_EQ(convert(stereo24, bytes), (std::vector<int8_t>{16, -16}));
    EXPECT_EQ(convert(layoutOf(ENCODING_UNSIGNED_8, 2), {0xFF, 0x00, 0x01}), (std::vector<int8_t>{127}));
    EXPECT_TRUE(convert(layoutOf(ENCODING_SIGNED_MSB, 2, 1), {0x7F}).empty());
}

// Bits 4 to 11 of a recorded sample: 16 times the file player's level, wrapping
// instead of clipping.
struct RecordedCase {
    int16_t value;
    int8_t sample;
};

// The value is shifted down by 4 with its sign and cut to eight bits: 291 gives 18, -100 gives -7
// (rounded down from -6.25), and 0x900 gives 144, which wraps to -112.
const RecordedCase recordedCases[] = {
    {291, 18}, {-100, -7}, {0x900, -112}, {0x7FF, 127}, {0x800, -128}, {32767, -1}, {-32768, 0}, {0, 0}, {-1, -1},
};

TEST(SampleConversion, RecordedSamples) {
    for (const RecordedCase& c : recordedCases) EXPECT_EQ(recordedSample(c.value), c.sample) << "value " << c.value;
}

// The full-resolution path: one frame of bytes, its float.
std::vector<float> convertToFloat(const SampleLayout& layout, const std::vector<uint8_t>& bytes) {
    std::vector<float> out(bytes.size());
    out.resize(convertFramesToFloat(layout, bytes.data(), uint32_t(bytes.size()), out.data()));
    return out;
}

std::vector<uint8_t> floatBytes(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
}

// The largest float under 1, which is 1 - 2^-24. The float path gives this where the result would
// otherwise be 1.
const float belowOne = std::nextafter(1.0f, 0.0f);

// An input frame and the exact float it must give. Integer samples are divided by half their
// range: 32768 for 16 bits, 8388608 for 24 and 2147483648 for 32.
struct FullCase {
    const char* name;
    SampleLayout layout;
    std::vector<uint8_t> frame;
    float value;
};

// Some cases show that low bytes count: 300 / 32768 would shrink to 256 / 32768 if only the upper
// byte were used. The 24-bit bytes 0x56, 0x34, 0xF2 need sign extension and stand for -904106. The
// highest 32-bit value is too fine for a float and would round up to 1, so belowOne is expected.
const FullCase fullCases[] = {
    {"u8 silence", layoutOf(ENCODING_UNSIGNED_8, 1), {0x80}, 0.0f},
    {"u8 lowest", layoutOf(ENCODING_UNSIGNED_8, 1), {0x00}, -1.0f},
    {"u8 highest", layoutOf(ENCODING_UNSIGNED_8, 1), {0xFF}, 127.0f / 128},
    {"s16 one step", layoutOf(ENCODING_SIGNED_MSB, 2, 1), {0x01, 0x00}, 1.0f / 32768},
    {"s16 minus one step", layoutOf(ENCODING_SIGNED_MSB, 2, 1), {0xFF, 0xFF}, -1.0f / 32768},
    {"s16 highest", layoutOf(ENCODING_SIGNED_MSB, 2, 1), {0xFF, 0x7F}, 32767.0f / 32768},
    {"s16 lowest", layoutOf(ENCODING_SIGNED_MSB, 2, 1), {0x00, 0x80}, -1.0f},
    {"s16 below one 8-bit step", layoutOf(ENCODING_SIGNED_MSB, 2, 1), {0x2C, 0x01}, 300.0f / 32768},
    {"s24 one step", layoutOf(ENCODING_SIGNED_MSB, 3, 2), {0x01, 0x00, 0x00}, 1.0f / 8388608},
    {"s24 mixed bytes", layoutOf(ENCODING_SIGNED_MSB, 3, 2), {0x56, 0x34, 0xF2}, float(int32_t(0xFFF23456)) / 8388608},
    {"s24 highest", layoutOf(ENCODING_SIGNED_MSB, 3, 2), {0xFF, 0xFF, 0x7F}, 8388607.0f / 8388608},
    {"s32 lowest", layoutOf(ENCODING_SIGNED_MSB, 4, 3), {0x00, 0x00, 0x00, 0x80}, -1.0f},
    {"s32 highest stays below 1", layoutOf(ENCODING_SIGNED_MSB, 4, 3), {0xFF, 0xFF, 0xFF, 0x7F}, belowOne},
    {"s32 low byte counts", layoutOf(ENCODING_SIGNED_MSB, 4, 3), {0x00, 0x01, 0x00, 0x00}, 256.0f / 2147483648.0f},
    {"A-law 0xD5", layoutOf(ENCODING_ALAW, 1), {0xD5}, 8.0f / 32768},
    {"A-law 0x2A", layoutOf(ENCODING_ALAW, 1), {0x2A}, -32256.0f / 32768},
    {"mu-law 0xFF", layoutOf(ENCODING_MULAW, 1), {0xFF}, 0.0f},
    {"mu-law 0x80", layoutOf(ENCODING_MULAW, 1), {0x80}, 32124.0f / 32768},
    {"mu-law 0x00", layoutOf(ENCODING_MULAW, 1), {0x00}, -32124.0f / 32768},
    {"float kept", layoutOf(ENCODING_FLOAT_32, 4), floatBytes(-0.3f), -0.3f},
    {"float tiny kept", layoutOf(ENCODING_FLOAT_32, 4), floatBytes(1e-6f), 1e-6f},
    {"float 1 below 1", layoutOf(ENCODING_FLOAT_32, 4), floatBytes(1.0f), belowOne},
    {"float -1.5 clamped", layoutOf(ENCODING_FLOAT_32, 4), floatBytes(-1.5f), -1.0f},
    {"float infinity", layoutOf(ENCODING_FLOAT_32, 4), floatBytes(std::numeric_limits<float>::infinity()), belowOne},
    {"float NaN silent", layoutOf(ENCODING_FLOAT_32, 4), floatBytes(std::numeric_limits<float>::quiet_NaN()), 0.0f},
};

TEST(SampleConversion, FullResolution) {
    for (const FullCase& c : fullCases) {
        std::vector<float> out = convertToFloat(c.layout, c.frame);
        // Must hold before out[0] is read, since an empty result has no first element.
        ASSERT_EQ(out.size(), 1u) << c.name;
        EXPECT_EQ(out[0], c.value) << c.name;
    }
}

// Each implementation of the float conversion on the same table, skipped where
// the processor lacks its instructions. Every frame is repeated, an odd number of
// times, so that the vector loops and their tails both see it; mono frames also
// go in stereo, whose first channel they are.
class FloatImplementation : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, so instructions the processor lacks
        // are not executed.
        if (!conversion().available()) GTEST_SKIP() << conversion().name << " is not available here";
    }
    // The test parameter is an index into FloatConversions, so this can be used only while a
    // parameterised test runs.
    static const FloatConversion& conversion() { return FloatConversions[GetParam()]; }
    static std::vector<float> run(const SampleLayout& layout, const std::vector<uint8_t>& bytes) {
        std::vector<float> out(bytes.size());
        out.resize(conversion().convert(layout, bytes.data(), uint32_t(bytes.size()), out.data()));
        return out;
    }
};

TEST_P(FloatImplementation, GivesTheTablesValuesInEveryPosition) {
    // 37 leaves a remainder for loops of 4, 8 or 16 frames at a time (1, 5 and 5), so the code for
    // the tail runs too.
    const size_t REPEATS = 37;
    for (const FullCase& c : fullCases) {
        for (bool stereo : {false, true}) {
            SampleLayout layout = c.layout;
            std::vector<uint8_t> frame = c.frame;
            if (stereo) {
                layout.frameSize *= 2;
                // The second channel is the bitwise inverse of the first, so an implementation
                // that takes the wrong channel or step gives another value. msbOffset stays as it
                // is, because the first channel does not move.
                for (uint8_t byte : c.frame) frame.push_back(uint8_t(~byte));
            }
            std::vector<uint8_t> bytes;
            for (size_t k = 0; k < REPEATS; ++k) bytes.insert(bytes.end(), frame.begin(), frame.end());
            std::vector<float> out = run(layout, bytes);
            ASSERT_EQ(out.size(), REPEATS) << c.name;
            for (size_t k = 0; k < REPEATS; ++k) {
                EXPECT_EQ(out[k], c.value) << c.name << (stereo ? " stereo" : "") << " frame " << k;
                // One wrong frame is enough to report; the other repeats would mostly say the
                // same.
                if (out[k] != c.value) break;
            }
        }
    }
}

// Every 16-bit value, in one long buffer, as the baseline gives it.
TEST_P(FloatImplementation, AgreesWithTheBaselineOnEvery16BitValue) {
    std::vector<uint8_t> bytes;
    // Low byte first, in order of the unsigned value, so 0x8000 to 0xFFFF are the negative samples
    // -32768 to -1.
    for (uint32_t v = 0; v < 65536; ++v) bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8)});
    SampleLayout layout = layoutOf(ENCODING_SIGNED_MSB, 2, 1);
    std::vector<float> baseline(65536);
    // The last entry of FloatConversions serves as the baseline and is called without asking
    // whether it is available. An implementation put after it would become the baseline here.
    FloatConversions[FLOAT_CONVERSION_COUNT - 1].convert(layout, bytes.data(), uint32_t(bytes.size()), baseline.data());
    std::vector<float> out = run(layout, bytes);
    ASSERT_EQ(out.size(), 65536u);
    for (uint32_t v = 0; v < 65536; ++v) {
        // Checked against the formula as well, because the baseline is itself one of the
        // implementations tested and would agree with itself. The division is exact: a float holds
        // every 16-bit integer, and 32768 is a power of two. ASSERT stops at the first difference
        // instead of reporting thousands.
        ASSERT_EQ(out[v], float(int16_t(v)) / 32768) << v;
        ASSERT_EQ(out[v], baseline[v]) << v;
    }
}

// The range follows the table, so an added implementation is tested without a change here. Its
// name becomes part of the test's name and so must be unique, not empty and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Each, FloatImplementation, ::testing::Range(0, int(FLOAT_CONVERSION_COUNT)),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(FloatConversions[info.param].name); });

// Both paths take the same first channel of the same whole frames.
TEST(SampleConversion, FullResolutionWholeFramesOnly) {
    SampleLayout stereo24 = layoutOf(ENCODING_SIGNED_MSB, 6, 2);
    std::vector<uint8_t> bytes = {0x00, 0x00, 0x10, 0x00, 0x00, 0x7F, 0x00, 0x00, 0xF0, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x20};
    // 0x100000 / 8388608 is 0.125 and 0xF00000, negative, is -0.125; the three bytes left over
    // give nothing.
    EXPECT_EQ(convertToFloat(stereo24, bytes), (std::vector<float>{0.125f, -0.125f}));
    EXPECT_EQ(convertToFloat(layoutOf(ENCODING_UNSIGNED_8, 2), {0xFF, 0x00, 0x01}), (std::vector<float>{127.0f / 128}));
    EXPECT_TRUE(convertToFloat(layoutOf(ENCODING_SIGNED_MSB, 2, 1), {0x7F}).empty());
    // A frame size of 0 must give no samples rather than divide by zero or loop without end.
    EXPECT_TRUE(convertToFloat(layoutOf(ENCODING_UNSIGNED_8, 0), {0x7F}).empty());
}

// Every A-law and µ-law code gives its 8-bit sample's value at full resolution, to
// within the byte the 8-bit path drops.
TEST(SampleConversion, FullResolutionAgreesWithBytes) {
    for (SampleEncoding encoding : {ENCODING_ALAW, ENCODING_MULAW}) {
        for (int code = 0; code < 256; ++code) {
            float full = convertToFloat(layoutOf(encoding, 1), {uint8_t(code)})[0];
            int8_t byte = convert(layoutOf(encoding, 1), {uint8_t(code)})[0];
            // Scaling by 128 turns the 16-bit value over 32768 into the same value over 256, whose
            // floor is the upper byte. For A-law 0x55, -8 / 32768 * 128 is -0.03, and only
            // rounding down gives the byte path's -1; a plain cast to int would give 0.
            EXPECT_EQ(int(std::floor(full * 128)), byte) << "encoding " << encoding << " code " << code;
        }
    }
}

}  // namespace
