#include "audio/riff_file.h"

#include <cstdio>
#include <new>
#include <sys/stat.h>

#include "audio/little_endian.h"

// The project's own chunk layer over stdio. It walks chunk headers the way the
// platform's mmio functions do: RIFF forms from the start of the file, other
// chunks from the current position up to the parent's end, sizes padded to even.
// Unlike mmio's search, the walk over forms ends at the first chunk that is not one.

namespace {

const uint32_t RIFF_ID = fourCC('R', 'I', 'F', 'F');
const uint32_t LIST_ID = fourCC('L', 'I', 'S', 'T');
const uint64_t LAST_OFFSET = 0xFFFFFFFFu;  // chunk offsets are 32-bit

FILE* streamOf(void* handle) { return static_cast<FILE*>(handle); }

bool seekTo(FILE* stream, uint64_t position) {
#ifdef _WIN32
    return _fseeki64(stream, static_cast<long long>(position), SEEK_SET) == 0;
#else
    return fseeko(stream, static_cast<off_t>(position), SEEK_SET) == 0;
#endif
}

uint64_t positionOf(FILE* stream) {
#ifdef _WIN32
    long long position = _ftelli64(stream);
#else
    off_t position = ftello(stream);
#endif
    return position < 0 ? 0 : static_cast<uint64_t>(position);
}

// The chunk whose header starts at position; false when fewer than `needed` header
// bytes are there (8, or 12 when the form type is needed as well).
bool readHeader(FILE* stream, uint64_t position, size_t needed, RiffChunk& chunk) {
    if (position > LAST_OFFSET - 12 || !seekTo(stream, position)) return false;
    uint8_t header[12];
    size_t got = fread(header, 1, sizeof header, stream);
    if (got < needed) return false;
    chunk.id = littleEndian32(header);
    chunk.size = littleEndian32(header + 4);
    chunk.formType = got == sizeof header ? littleEndian32(header + 8) : 0;
    chunk.dataOffset = static_cast<uint32_t>(position + 8);
    chunk.flags = 0;
    return true;
}

uint64_t endOf(const RiffChunk& chunk) { return uint64_t(chunk.dataOffset) + chunk.size + (chunk.size & 1); }

// Leaves the file at the chunk's body; for RIFF and LIST after their form type.
bool enter(FILE* stream, const RiffChunk& chunk) {
    bool isList = chunk.id == RIFF_ID || chunk.id == LIST_ID;
    return seekTo(stream, uint64_t(chunk.dataOffset) + (isList ? 4 : 0));
}

}  // namespace

bool RiffFile::open(const PathChar* path) {
    close();
#ifdef _WIN32
    FILE* stream = _wfopen(path, L"rb");
#else
    FILE* stream = fopen(path, "rb");
#endif
    if (!stream) return false;
    // stdio opens a folder on some systems; the platform's file layer does not.
    struct stat status;
    if (fstat(fileno(stream), &status) != 0 || S_ISDIR(status.st_mode)) {
        fclose(stream);
        return false;
    }
    uint64_t length = 0;
    if (fseek(stream, 0, SEEK_END) == 0) length = positionOf(stream);
    seekTo(stream, 0);
    fileSize = static_cast<uint32_t>(length > LAST_OFFSET ? LAST_OFFSET : length);
    handle = stream;
    return true;
}

bool RiffFile::descendRiff(RiffChunk& chunk, uint32_t formType) {
    FILE* stream = streamOf(handle);
    if (!stream) return false;
    RiffChunk found;
    // Only RIFF forms stand at the top level: anything else is no RIFF file, and is
    // not walked through in steps of its zero sizes.
    uint64_t position = 0;
    for (int form = 0; form < MOST_FORMS_SEARCHED && readHeader(stream, position, 12, found) && found.id == RIFF_ID;
         ++form, position = endOf(found)) {
        if (found.formType == formType) {
            chunk = found;
            return enter(stream, chunk);
        }
    }
    seekTo(stream, 0);
    return false;
}

bool RiffFile::descendChunk(RiffChunk& chunk, const RiffChunk& parent, uint32_t id) {
    FILE* stream = streamOf(handle);
    if (!stream) return false;
    uint64_t start = positionOf(stream);
    uint64_t parentEnd = uint64_t(parent.dataOffset) + parent.size;
    if (start < parent.dataOffset) return false;
    RiffChunk found;
    for (uint64_t position = start; position < parentEnd && readHeader(stream, position, 8, found);
         position = endOf(found)) {
        if (found.id == id) {
            chunk = found;
            return enter(stream, chunk);
        }
    }
    seekTo(stream, start);
    return false;
}

int32_t RiffFile::read(void* buffer, int32_t count) {
    FILE* stream = streamOf(handle);
    if (!stream || count < 0) return -1;
    if (count == 0) return 0;
    size_t got = fread(buffer, 1, static_cast<size_t>(count), stream);
    if (got < static_cast<size_t>(count) && ferror(stream)) return -1;
    return static_cast<int32_t>(got);
}

void RiffFile::ascend(RiffChunk& chunk) {
    FILE* stream = streamOf(handle);
    if (stream) seekTo(stream, endOf(chunk));
}

void RiffFile::close() {
    if (handle) fclose(streamOf(handle));
    handle = nullptr;
    fileSize = 0;
}
