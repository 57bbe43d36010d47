#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "audio/sample_conversion.h"

namespace {

SampleLayout layoutOf(SampleEncoding encoding, uint32_t frameSize, uint32_t msbOffset = 0) {
    SampleLayout layout;
    layout.sampleRate = 8000;
    layout.frameSize = frameSize;
    layout.encoding = encoding;
    layout.msbOffset = msbOffset;
    return layout;
}

std::vector<int8_t> convert(const SampleLayout& layout, const std::vector<uint8_t>& bytes) {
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
        std::vector<uint8_t> bytes = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
        EXPECT_EQ(convert(layoutOf(ENCODING_FLOAT_32, 4), bytes)[0], c.sample) << "value " << c.value;
    }
}

// One sample per whole frame, from the frame's own first byte; a piece shorter than
// a frame at the end gives nothing.
TEST(SampleConversion, WholeFramesOnly) {
    SampleLayout stereo24 = layoutOf(ENCODING_SIGNED_MSB, 6, 2);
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

const RecordedCase recordedCases[] = {
    {291, 18}, {-100, -7}, {0x900, -112}, {0x7FF, 127}, {0x800, -128}, {32767, -1}, {-32768, 0}, {0, 0}, {-1, -1},
};

TEST(SampleConversion, RecordedSamples) {
    for (const RecordedCase& c : recordedCases) EXPECT_EQ(recordedSample(c.value), c.sample) << "value " << c.value;
}

}  // namespace
