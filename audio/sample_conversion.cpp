#include "audio/sample_conversion.h"

#include <cmath>
#include <cstring>

#include "analysis/processor_features.h"
#include "audio/little_endian.h"

namespace {

// G.711 A-law to linear 16-bit: even bits inverted, sign bit set for positive
// values, three bits of segment and four of mantissa.
int16_t expandALaw(uint8_t code) {
    code ^= 0x55;
    int32_t mantissa = (code & 0x0F) << 4;
    int32_t segment = (code >> 4) & 0x07;
    int32_t magnitude = segment == 0 ? mantissa + 8 : (mantissa + 0x108) << (segment - 1);
    return static_cast<int16_t>(code & 0x80 ? magnitude : -magnitude);
}

// G.711 µ-law to linear 16-bit: all bits inverted, sign bit set for negative
// values, biased by 0x84 before the segment shift.
int16_t expandMuLaw(uint8_t code) {
    code = static_cast<uint8_t>(~code);
    int32_t magnitude = ((((code & 0x0F) << 3) + 0x84) << ((code >> 4) & 0x07)) - 0x84;
    return static_cast<int16_t>(code & 0x80 ? -magnitude : magnitude);
}

// The upper byte of a linear sample; the arithmetic shift rounds towards minus infinity.
int8_t upperByte(int16_t linear) { return static_cast<int8_t>(linear >> 8); }

float floatValue(const uint8_t* p) {
    uint32_t bits = littleEndian32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

int8_t floatSample(const uint8_t* p) {
    float value = floatValue(p);
    double scaled = std::floor(double(value) * 128.0);
    if (scaled != scaled) return 0;  // NaN carries no level: silence
    if (scaled < -128.0) return -128;
    if (scaled > 127.0) return 127;
    return static_cast<int8_t>(scaled);
}

// A-law and µ-law give one sample per code: the 256 answers, worked out once.
struct CodeTable {
    int8_t sample[256];
    explicit CodeTable(int16_t (*expand)(uint8_t)) {
        for (int code = 0; code < 256; ++code) sample[code] = upperByte(expand(uint8_t(code)));
    }
};

// The largest float below 1: full scale positive of the float conversion.
const float BELOW_ONE = 0.99999994f;

// The container's bytes, little-endian, moved to the top of 32 bits so that every
// width shares one scale of 2^-31.
int32_t topAligned(const uint8_t* frame, uint32_t width) {
    uint32_t bits = 0;
    for (uint32_t k = 0; k < width; ++k) bits |= uint32_t(frame[k]) << (8 * (4 - width + k));
    return static_cast<int32_t>(bits);
}

float clampedFloat(float value) {
    if (value != value) return 0.0f;  // NaN carries no level: silence
    if (value < -1.0f) return -1.0f;
    if (value > BELOW_ONE) return BELOW_ONE;
    return value;
}

// One loop per encoding, so that nothing is decided per frame; frames of 1, 2
// and 4 bytes (8-bit and 16-bit mono, 16-bit stereo) get loops of their own with
// the step known, which the compiler vectorises.
template <uint32_t Step, typename Out, typename Sample>
uint32_t convertStepping(const uint8_t* bytes, uint32_t count, uint32_t frameSize, Out* out, Sample sample) {
    const uint32_t step = Step ? Step : frameSize;
    for (uint32_t k = 0; k < count; ++k) out[k] = sample(bytes + size_t(k) * step);
    return count;
}

template <typename Out, typename Sample>
uint32_t convertEach(const uint8_t* bytes, uint32_t count, uint32_t frameSize, Out* out, Sample sample) {
    switch (frameSize) {
    case 1: return convertStepping<1>(bytes, count, frameSize, out, sample);
    case 2: return convertStepping<2>(bytes, count, frameSize, out, sample);
    case 4: return convertStepping<4>(bytes, count, frameSize, out, sample);
    default: return convertStepping<0>(bytes, count, frameSize, out, sample);
    }
}

// 16-bit frames of one or two channels on a little-endian machine: each frame as
// one word of its own width, whose low 16 bits are the first channel's sample,
// in a loop of whole words that the compiler vectorises (the bytes one by one at
// a stride of four it does not).
template <typename Word>
uint32_t firstOf16BitFrames(const uint8_t* bytes, uint32_t count, float* out) {
    for (uint32_t k = 0; k < count; ++k) {
        Word word;
        std::memcpy(&word, bytes + size_t(k) * sizeof word, sizeof word);
        out[k] = float(int16_t(uint16_t(word))) * (1.0f / 32768);
    }
    return count;
}

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
const bool LITTLE_ENDIAN_HOST = true;
#else
const bool LITTLE_ENDIAN_HOST = false;
#endif

// The float conversion's one body, decided per call, not per frame. 16-bit
// containers, by far the most common, get a loop of their own: v·2^16·2^-31 in
// double, rounded to float and clamped, is v / 32768 exactly.
__attribute__((always_inline)) inline uint32_t floatFramesBody(const SampleLayout& layout, const uint8_t* bytes,
                                                               uint32_t length, float* out) {
    const uint32_t size = layout.frameSize;
    if (size == 0) return 0;
    const uint32_t count = length / size;
    switch (layout.encoding) {
    case ENCODING_UNSIGNED_8:
        return convertEach(bytes, count, size, out, [](const uint8_t* p) { return float(int(p[0]) - 128) * (1.0f / 128); });
    case ENCODING_SIGNED_MSB: {
        const uint32_t width = layout.msbOffset + 1;
        if (width == 2 && LITTLE_ENDIAN_HOST && size == 2) return firstOf16BitFrames<uint16_t>(bytes, count, out);
        if (width == 2 && LITTLE_ENDIAN_HOST && size == 4) return firstOf16BitFrames<uint32_t>(bytes, count, out);
        if (width == 2)
            return convertEach(bytes, count, size, out,
                               [](const uint8_t* p) { return float(int16_t(p[0] | p[1] << 8)) * (1.0f / 32768); });
        // The product is exact up to 24 bits; 32-bit samples round to a float's mantissa,
        // and only full scale positive rounds up to 1.
        return convertEach(bytes, count, size, out, [width](const uint8_t* p) {
            return clampedFloat(float(double(topAligned(p, width)) * (1.0 / 2147483648.0)));
        });
    }
    case ENCODING_ALAW:
        return convertEach(bytes, count, size, out, [](const uint8_t* p) { return float(expandALaw(p[0])) * (1.0f / 32768); });
    case ENCODING_MULAW:
        return convertEach(bytes, count, size, out, [](const uint8_t* p) { return float(expandMuLaw(p[0])) * (1.0f / 32768); });
    case ENCODING_FLOAT_32:
        return convertEach(bytes, count, size, out, [](const uint8_t* p) { return clampedFloat(floatValue(p)); });
    }
    return 0;
}

// Two copies of the body, each with every call inlined (flatten) so that the
// loops are vectorised for its instructions; the operations are the same, and so
// are the results, bit for bit.
__attribute__((flatten)) uint32_t floatFramesBaseline(const SampleLayout& layout, const uint8_t* bytes, uint32_t length,
                                                      float* out) {
    return floatFramesBody(layout, bytes, length, out);
}

bool always() { return true; }

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
__attribute__((target("avx2"), flatten)) uint32_t floatFramesAvx2(const SampleLayout& layout, const uint8_t* bytes,
                                                                  uint32_t length, float* out) {
    return floatFramesBody(layout, bytes, length, out);
}

bool hasAvx2() { return processorHasAvx2(); }
#else
const auto floatFramesAvx2 = floatFramesBaseline;
bool hasAvx2() { return false; }
#endif

}  // namespace

// Best first.
const FloatConversion FloatConversions[FLOAT_CONVERSION_COUNT] = {
    {"avx2", hasAvx2, floatFramesAvx2},
    {"baseline", always, floatFramesBaseline},
};

static const FloatConversion* chooseFloatConversion() {
    for (const FloatConversion& conversion : FloatConversions)
        if (conversion.available()) return &conversion;
    return &FloatConversions[FLOAT_CONVERSION_COUNT - 1];
}

uint32_t convertFrames(const SampleLayout& layout, const uint8_t* bytes, uint32_t length, int8_t* out) {
    const uint32_t size = layout.frameSize;
    if (size == 0) return 0;
    const uint32_t count = length / size;
    switch (layout.encoding) {
    case ENCODING_UNSIGNED_8:
        return convertEach(bytes, count, size, out, [](const uint8_t* p) { return static_cast<int8_t>(p[0] - 128); });
    case ENCODING_SIGNED_MSB: {
        const uint8_t* msb = bytes + layout.msbOffset;
        return convertEach(msb, count, size, out, [](const uint8_t* p) { return static_cast<int8_t>(p[0]); });
    }
    case ENCODING_ALAW:
    case ENCODING_MULAW: {
        static const CodeTable aLaw(expandALaw), muLaw(expandMuLaw);
        const int8_t* table = layout.encoding == ENCODING_ALAW ? aLaw.sample : muLaw.sample;
        return convertEach(bytes, count, size, out, [table](const uint8_t* p) { return table[p[0]]; });
    }
    case ENCODING_FLOAT_32:
        return convertEach(bytes, count, size, out, floatSample);
    }
    return 0;
}

uint32_t convertFramesToFloat(const SampleLayout& layout, const uint8_t* bytes, uint32_t length, float* out) {
    static const FloatConversion* const chosen = chooseFloatConversion();  // thread-safe once
    return chosen->convert(layout, bytes, length, out);
}
