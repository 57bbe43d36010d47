/*
 * Builds WAV files in memory as byte vectors and writes them to disk. Small encoders produce
 * little-endian fields, operator+ joins them in file order, and chunk, format and file builders
 * stack on top. Declared sizes are passed separately from the bodies where a caller needs a header
 * that disagrees with its data.
 */
#include "tools/wav_bytes.h"

#include <cstdio>
#include <cstring>

// The left operand is taken by value, so the caller's vector stays unchanged and a chain of +
// extends its temporary.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Bits above the low 16 are dropped: 0x12345 gives 45 23.
Bytes le16(uint32_t value) { return {uint8_t(value), uint8_t(value >> 8)}; }

Bytes le32(uint32_t value) { return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)}; }

Bytes text(const char* s) { return Bytes(s, s + std::strlen(s)); }

Bytes floats(const std::vector<float>& values) {
    Bytes bytes;
    for (float v : values) {
        uint32_t bits;
        // Copying the bit pattern avoids a numeric conversion: 1.0f becomes 0x3F800000, stored as
        // 00 00 80 3F.
        std::memcpy(&bits, &v, sizeof bits);
        bytes = bytes + le32(bits);
    }
    return bytes;
}

Bytes chunkDeclaring(const char* id, uint32_t declaredSize, const Bytes& body) {
    return text(id) + le32(declaredSize) + body;
}

Bytes chunk(const char* id, const Bytes& body) {
    Bytes bytes = chunkDeclaring(id, uint32_t(body.size()), body);
    // The pad byte is not in the declared size: a 3-byte body declares 3 but occupies 4.
    if (body.size() % 2) bytes.push_back(0);
    return bytes;
}

Bytes riff(const char* formType, const Bytes& chunks) {
    // The size counts the 4-byte form type and the chunks, not the 8 bytes before them.
    return text("RIFF") + le32(uint32_t(4 + chunks.size())) + text(formType) + chunks;
}

Bytes wave(const Bytes& chunks) { return riff("WAVE", chunks); }

Bytes formatBody(uint32_t tag, uint32_t channels, uint32_t rate, uint32_t byteRate, uint32_t blockAlign, uint32_t bits) {
    return le16(tag) + le16(channels) + le32(rate) + le32(byteRate) + le16(blockAlign) + le16(bits);
}

Bytes plainFormat(uint32_t tag, uint32_t channels, uint32_t rate, uint32_t bits) {
    // Bits round up to whole bytes per sample: 12-bit stereo gives 2 * 2 = 4 bytes per frame.
    uint32_t align = channels * ((bits + 7) / 8);
    return formatBody(tag, channels, rate, rate * align, align, bits);
}

Bytes pcmFormat(uint32_t channels, uint32_t rate, uint32_t bits) { return plainFormat(1, channels, rate, bits); }

Bytes withExtra(const Bytes& body16, const Bytes& extra) { return body16 + le16(uint32_t(extra.size())) + extra; }

Bytes extensibleFormat(uint32_t channels, uint32_t rate, uint32_t bits, uint32_t subTag, bool standardGuid) {
    uint32_t align = channels * (bits / 8);
    const Bytes standardTail = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    const Bytes foreignTail = {0x21, 0x07, 0xD3, 0x11, 0x86, 0x44, 0xC8, 0xC1, 0xCA, 0x00, 0x00, 0x00};
    // The extra part is 2 + 4 + 4 + 12 = 22 bytes, which with the 16-byte body and cbSize makes
    // 40.
    Bytes extra = le16(bits) + le32(channels == 1 ? 0x4 : 0x3) + le32(subTag) + (standardGuid ? standardTail : foreignTail);
    return withExtra(formatBody(0xFFFE, channels, rate, rate * align, align, bits), extra);
}

Bytes waveFile(const Bytes& format, const Bytes& data, uint32_t declaredSize) {
    Bytes fmt = chunk("fmt ", format);
    bool padded = data.size() == declaredSize && (declaredSize & 1);  // a whole odd chunk has its pad byte
    // Summed in 64 bits so a declared size near 4 GiB cannot wrap before the clamp. A 16-byte
    // format with 3 whole data bytes gives 4 + 24 + 8 + 3 + 1 = 40.
    uint64_t riffSize = 4 + fmt.size() + 8 + uint64_t(declaredSize) + (padded ? 1 : 0);
    Bytes bytes = text("RIFF") + le32(riffSize > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(riffSize)) + text("WAVE") + fmt +
                  chunkDeclaring("data", declaredSize, data);
    if (padded) bytes.push_back(0);
    return bytes;
}

Bytes waveFile(const Bytes& format, const Bytes& data) { return waveFile(format, data, uint32_t(data.size())); }

bool writeFile(const std::string& path, const Bytes& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first so it also happens after a short write; its result counts because
    // buffered bytes may only reach the disk then.
    return std::fclose(file) == 0 && written;
}

Path writeNamedFile(const std::string& name, const Bytes& bytes) {
    Path path(name.begin(), name.end());
#ifdef _WIN32
    FILE* f = _wfopen(path.c_str(), L"wb");
#else
    FILE* f = fopen(path.c_str(), "wb");
#endif
    if (f) {
        if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    return path;
}
