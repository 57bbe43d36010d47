#include "audio/riff_file.h"

#include <windows.h>
#include <mmsystem.h>

// RiffFile over WINMM's buffered mmio functions. Checks of our own keep the
// results equal to the native layer's: the forms are walked one by one, a RIFF
// form needs its form type inside the file, and a chunk found by a descent must
// start before its parent's end.

namespace {

HMMIO mmioOf(void* handle) { return static_cast<HMMIO>(handle); }

MMCKINFO toRecord(const RiffChunk& chunk) {
    MMCKINFO record = {};
    record.ckid = chunk.id;
    record.cksize = chunk.size;
    record.fccType = chunk.formType;
    record.dwDataOffset = chunk.dataOffset;
    record.dwFlags = chunk.flags;
    return record;
}

RiffChunk fromRecord(const MMCKINFO& record) {
    RiffChunk chunk;
    chunk.id = record.ckid;
    chunk.size = record.cksize;
    chunk.formType = record.fccType;
    chunk.dataOffset = record.dwDataOffset;
    chunk.flags = record.dwFlags;
    return chunk;
}

}  // namespace

bool RiffFile::open(const PathChar* path) {
    close();
    // mmioSeek gives positions as a signed 32-bit LONG, 0 or negative from 2 GiB
    // on, so the length comes from a handle of its own. It asks only for the
    // attributes, which no other opener's sharing mode refuses, and it is held
    // until mmio has the file, so both see the same file.
    HANDLE sizing = CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (sizing == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER length = {};
    if (!GetFileSizeEx(sizing, &length) || length.QuadPart < 0) length.QuadPart = 0;
    HMMIO mmio = mmioOpenW(const_cast<LPWSTR>(path), nullptr, MMIO_ALLOCBUF | MMIO_READ);
    CloseHandle(sizing);
    if (!mmio) return false;
    // Chunk offsets are 32-bit: nothing beyond the first 4 GiB can be reached.
    fileSize = uint64_t(length.QuadPart) > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(length.QuadPart);
    handle = mmio;
    return true;
}

bool RiffFile::descendRiff(RiffChunk& chunk, uint32_t formType) {
    HMMIO mmio = mmioOf(handle);
    if (!mmio) return false;
    mmioSeek(mmio, 0, SEEK_SET);
    // mmio's own search for a form steps over any chunk, 8 bytes at a time through
    // zeros, up to 4 GiB: the forms are walked here one by one instead, and the
    // first chunk that is not a RIFF form ends the walk, as in the native layer.
    for (int form = 0; form < MOST_FORMS_SEARCHED; ++form) {
        MMCKINFO record = {};
        if (mmioDescend(mmio, &record, nullptr, 0) != 0 || record.ckid != fourCC('R', 'I', 'F', 'F')) break;
        // A header cut off after its size holds no form type.
        if (uint64_t(record.dwDataOffset) + 4 > fileSize) break;
        if (record.fccType == formType) {
            chunk = fromRecord(record);
            return true;
        }
        if (mmioAscend(mmio, &record, 0) != 0) break;
    }
    mmioSeek(mmio, 0, SEEK_SET);
    return false;
}

bool RiffFile::descendChunk(RiffChunk& chunk, const RiffChunk& parent, uint32_t id) {
    HMMIO mmio = mmioOf(handle);
    if (!mmio) return false;
    MMCKINFO parentRecord = toRecord(parent);
    MMCKINFO record = {};
    record.ckid = id;
    if (mmioDescend(mmio, &record, &parentRecord, MMIO_FINDCHUNK) != 0) return false;
    if (uint64_t(record.dwDataOffset) - 8 >= uint64_t(parent.dataOffset) + parent.size) return false;
    chunk = fromRecord(record);
    return true;
}

int32_t RiffFile::read(void* buffer, int32_t count) {
    HMMIO mmio = mmioOf(handle);
    if (!mmio || count < 0) return -1;
    return mmioRead(mmio, static_cast<HPSTR>(buffer), count);
}

void RiffFile::ascend(RiffChunk& chunk) {
    HMMIO mmio = mmioOf(handle);
    if (!mmio) return;
    MMCKINFO record = toRecord(chunk);
    mmioAscend(mmio, &record, 0);
}

void RiffFile::close() {
    if (handle) mmioClose(mmioOf(handle), 0);
    handle = nullptr;
    fileSize = 0;
}
