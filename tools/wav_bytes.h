#pragma once
// Files as bytes, for the tools and the tests: little-endian fields, RIFF chunks,
// format bodies and whole WAV files, also crafted ones whose sizes lie.
#include <cstdint>
#include <string>
#include <vector>

#include "audio/path.h"

typedef std::vector<uint8_t> Bytes;
typedef std::basic_string<PathChar> Path;

Bytes operator+(Bytes a, const Bytes& b);
Bytes le16(uint32_t value);
Bytes le32(uint32_t value);
Bytes text(const char* s);  // the characters without the terminator
Bytes floats(const std::vector<float>& values);

// Identifier, size, body, and the pad byte after an odd size.
Bytes chunk(const char* id, const Bytes& body);
// A header that declares any size, followed by whatever body is given (no pad).
Bytes chunkDeclaring(const char* id, uint32_t declaredSize, const Bytes& body);
// "RIFF", its size, the form type and the chunks.
Bytes riff(const char* formType, const Bytes& chunks);
Bytes wave(const Bytes& chunks);

// A 16-byte format body with every field given.
Bytes formatBody(uint32_t tag, uint32_t channels, uint32_t rate, uint32_t byteRate, uint32_t blockAlign, uint32_t bits);
// Integer PCM with consistent byte rate and block alignment (16 bytes).
Bytes pcmFormat(uint32_t channels, uint32_t rate, uint32_t bits);
// Tag 3, 6 or 7 and other fixed-size samples of `bits` bits (16 bytes).
Bytes plainFormat(uint32_t tag, uint32_t channels, uint32_t rate, uint32_t bits);
// A body followed by cbSize and its extra bytes.
Bytes withExtra(const Bytes& body16, const Bytes& extra);
// WAVE_FORMAT_EXTENSIBLE (40 bytes) with a sub-format from the standard family of
// GUIDs (the tag followed by the common twelve bytes) or with a foreign tail.
Bytes extensibleFormat(uint32_t channels, uint32_t rate, uint32_t bits, uint32_t subTag, bool standardGuid = true);

// "fmt " and "data" in a RIFF "WAVE"; the data chunk declares declaredSize bytes
// and holds data (fewer bytes than declared make a file cut off in its data). The
// RIFF size follows from the declared size (and the pad byte of a whole odd
// chunk), saturated at 32 bits.
Bytes waveFile(const Bytes& format, const Bytes& data, uint32_t declaredSize);
Bytes waveFile(const Bytes& format, const Bytes& data);

// Writes the bytes to the file at path (bytes, or UTF-8 elsewhere than Windows);
// false when it cannot be written in full.
bool writeFile(const std::string& path, const Bytes& bytes);
// Writes the bytes to a file of that name in the current directory; its path.
Path writeNamedFile(const std::string& name, const Bytes& bytes);
