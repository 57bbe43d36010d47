#include "audio/sample_layout.h"

#include <cstring>

#include "audio/little_endian.h"
#include "audio/source_results.h"

namespace {

enum FormatTag : uint32_t {
    TAG_PCM = 1,
    TAG_IEEE_FLOAT = 3,
    TAG_ALAW = 6,
    TAG_MULAW = 7,
    TAG_EXTENSIBLE = 0xFFFE,
};

// Sub-format GUIDs are a format tag followed by these twelve bytes.
const uint8_t SubFormatBase[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
const uint32_t EXTENSIBLE_SIZE = 40;  // WAVEFORMATEX (18) + 22 bytes of extension
const uint32_t EXTENSION_SIZE = 22;
// Two buffers of a twentieth of a second are allocated from the byte rate, so a
// header that lies about it must not decide how much memory is taken. 128 MiB/s
// is far beyond any real format (768 kHz, 32 channels of 32 bits is 94 MiB/s).
const uint32_t MAX_BYTE_RATE = 128u << 20;
// A buffer holds at least one frame (up to four, to keep a multiple of 4 bytes),
// so the frame must be bounded too: nBlockAlign, a 16-bit field, is the largest
// frame a format record can describe.
const uint32_t MAX_FRAME_SIZE = 0xFFFF;

// The tag that says how the samples are stored: an extensible format's sub-format;
// 0 when that cannot be told.
uint32_t storageTag(const uint8_t* format, uint32_t size) {
    uint32_t tag = littleEndian16(format);
    if (tag != TAG_EXTENSIBLE) return tag;
    if (size < EXTENSIBLE_SIZE || littleEndian16(format + 16) < EXTENSION_SIZE) return 0;
    if (std::memcmp(format + 28, SubFormatBase, sizeof SubFormatBase) != 0) return 0;
    uint32_t sub = littleEndian32(format + 24);
    return sub == TAG_EXTENSIBLE ? 0 : sub;
}

// The encoding and the bytes of one sample; false when nothing converts it.
bool chooseEncoding(uint32_t tag, uint32_t bits, SampleEncoding& encoding, uint32_t& width) {
    switch (tag) {
    case TAG_PCM:
        if (bits == 0 || bits > 32) return false;
        width = (bits + 7) / 8;
        encoding = width == 1 ? ENCODING_UNSIGNED_8 : ENCODING_SIGNED_MSB;
        return true;
    case TAG_IEEE_FLOAT:
        width = 4;
        encoding = ENCODING_FLOAT_32;
        return bits == 32;
    case TAG_ALAW:
    case TAG_MULAW:
        width = 1;
        encoding = tag == TAG_ALAW ? ENCODING_ALAW : ENCODING_MULAW;
        return bits == 8;
    default:
        return false;
    }
}

// A twentieth of a second, down to a multiple of 4 bytes and of the frame size, so
// that every buffer starts at a frame; at least one such step, so that a rate too
// low for a twentieth to hold a frame (below about 80 Hz) still plays.
uint32_t bufferSizeFor(uint32_t byteRate, uint32_t frameSize) {
    uint64_t step = frameSize % 4 == 0 ? frameSize : frameSize % 2 == 0 ? 2ull * frameSize : 4ull * frameSize;
    uint64_t size = (byteRate / 20) / step * step;
    return static_cast<uint32_t>(size < step ? step : size);
}

struct RawEncoding {
    const char* name;
    SampleEncoding encoding;
    uint32_t width;
    uint32_t msbOffset;
};

const RawEncoding RAW_ENCODINGS[] = {
    {"u8", ENCODING_UNSIGNED_8, 1, 0},    {"s8", ENCODING_SIGNED_MSB, 1, 0}, {"s16le", ENCODING_SIGNED_MSB, 2, 1},
    {"s16be", ENCODING_SIGNED_MSB, 2, 0}, {"mulaw", ENCODING_MULAW, 1, 0},   {"alaw", ENCODING_ALAW, 1, 0},
    {"f32le", ENCODING_FLOAT_32, 4, 0},
};

const RawEncoding* rawEncoding(const char* name) {
    for (const RawEncoding& raw : RAW_ENCODINGS)
        if (std::strcmp(raw.name, name) == 0) return &raw;
    return nullptr;
}

}  // namespace

bool rawSampleLimits(const char* encoding, uint32_t channels, uint32_t& maxChannels, uint32_t& maxRate) {
    const RawEncoding* raw = rawEncoding(encoding);
    if (!raw) return false;
    maxChannels = MAX_FRAME_SIZE / raw->width;
    uint64_t frameSize = uint64_t(raw->width) * (channels ? channels : 1);
    maxRate = uint32_t(MAX_BYTE_RATE / frameSize);
    return true;
}

int describeRawSamples(const char* encoding, uint32_t rate, uint32_t channels, SampleLayout& layout) {
    const RawEncoding* raw = rawEncoding(encoding);
    if (!raw) return WAV_UNSUPPORTED;
    uint32_t maxChannels = 0, maxRate = 0;
    rawSampleLimits(encoding, channels, maxChannels, maxRate);
    if (rate == 0 || channels == 0 || channels > maxChannels || rate > maxRate) return WAV_BAD_FMT;
    uint32_t frameSize = raw->width * channels;
    layout.sampleRate = rate;
    layout.frameSize = frameSize;
    layout.bufferSize = bufferSizeFor(rate * frameSize, frameSize);
    layout.encoding = raw->encoding;
    layout.msbOffset = raw->msbOffset;
    layout.sampleWidth = raw->width;
    return WAV_OK;
}

int describeSamples(const uint8_t* format, uint32_t size, SampleLayout& layout) {
    if (size < 16) return WAV_BAD_FMT;
    SampleEncoding encoding = ENCODING_UNSIGNED_8;
    uint32_t width = 0;
    if (!chooseEncoding(storageTag(format, size), littleEndian16(format + 14), encoding, width)) return WAV_UNSUPPORTED;

    uint32_t sampleRate = littleEndian32(format + 4);
    uint32_t byteRate = littleEndian32(format + 8);
    if (sampleRate == 0 || byteRate > MAX_BYTE_RATE) return WAV_BAD_FMT;
    uint32_t frameSize = byteRate / sampleRate;
    // Also refuses frame size 0 (a byte rate below the sample rate).
    if (frameSize < width || frameSize > MAX_FRAME_SIZE) return WAV_BAD_FMT;

    layout.sampleRate = sampleRate;
    layout.frameSize = frameSize;
    layout.bufferSize = bufferSizeFor(byteRate, frameSize);
    layout.encoding = encoding;
    layout.msbOffset = encoding == ENCODING_SIGNED_MSB ? width - 1 : 0;
    layout.sampleWidth = width;
    return WAV_OK;
}
