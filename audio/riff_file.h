#pragma once
// RIFF chunk access, as the WAV reader uses it. Two implementations with the same
// results: riff_mmio.cpp wraps WINMM's mmio functions (the Windows program),
// riff_native.cpp reads the file itself (native programs; also cross-built so the
// same table of files can run against both under Wine). A program links one.
#include <cstdint>

#include "audio/path.h"

constexpr uint32_t fourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// A form is looked for among the first this many RIFF forms of a file or stream
// and no further: a file of empty forms (12 bytes each) would otherwise be walked
// through to its end, and a stream of them without end.
enum { MOST_FORMS_SEARCHED = 16 };

// Mirrors the platform's chunk record: identifier, body size, form type (RIFF
// and LIST only), offset of the body in the file.
struct RiffChunk {
    uint32_t id = 0;
    uint32_t size = 0;
    uint32_t formType = 0;
    uint32_t dataOffset = 0;
    uint32_t flags = 0;
};

class RiffFile {
public:
    // Opens for buffered reading; false when there is no handle.
    bool open(const PathChar* path);
    bool isOpen() const { return handle != nullptr; }
    // The file's length in bytes when it was opened (at most 0xFFFFFFFF): bounds
    // what a chunk can hold before anything is allocated for it.
    uint32_t size() const { return fileSize; }
    // From the start of the file: the RIFF chunk of the given form type, among the
    // first MOST_FORMS_SEARCHED forms; the walk ends at the first chunk that is no
    // RIFF form. On success the file stands at the first chunk inside it.
    bool descendRiff(RiffChunk& chunk, uint32_t formType);
    // From the current position to the parent's end: the chunk with this identifier.
    // On success the file stands at its body.
    bool descendChunk(RiffChunk& chunk, const RiffChunk& parent, uint32_t id);
    // Bytes read (0 for a count of 0, at the end, or fewer near it); -1 on an error.
    int32_t read(void* buffer, int32_t count);
    // Moves past the chunk (and its pad byte when its size is odd).
    void ascend(RiffChunk& chunk);
    void close();

private:
    void* handle = nullptr;  // HMMIO or the native layer's state
    uint32_t fileSize = 0;
};
