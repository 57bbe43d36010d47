#pragma once
// ByteStream: bytes read forward from a file or from standard input, through the
// descriptor itself (no stdio buffer between the system and the caller's buffer).
//
// A pipe gives what has arrived: readSome returns as soon as there is anything,
// so a live source is decoded as it comes. Standard input is never seeked; a
// regular file can be (seek), so that several readers can each start at their own
// offset. Anything else opened by name (a FIFO, a device) is read as a stream.
#include <cstdint>

#include "audio/path.h"

class ByteStream {
public:
    ByteStream() = default;
    ByteStream(const ByteStream&) = delete;
    ByteStream& operator=(const ByteStream&) = delete;
    ~ByteStream() { close(); }

    // False when there is no such file or it is a folder (error() then says why).
    bool openFile(const PathChar* path);
    // Standard input, in binary mode on Windows; close() leaves it open.
    void openStandardInput();
    bool isOpen() const { return descriptor >= 0; }
    // A regular file: it has a length and can be seeked.
    bool isRegularFile() const { return regular; }
    // The system's error number of the last failed open or read since the last
    // open (kept after close), 0 when none failed.
    int error() const { return failure; }

    // Up to count bytes, as many as are there now; 0 at the end, -1 on an error.
    int32_t readSome(void* buffer, uint32_t count);
    // count bytes unless the stream ends or fails first: how many were read.
    uint32_t readFull(void* buffer, uint32_t count);
    // Regular files only: the file's length in bytes (0 for a stream).
    uint64_t size() const;
    // Regular files only: the next read starts at this offset.
    bool seek(uint64_t offset);
    void close();

private:
    int descriptor = -1;
    bool ownsDescriptor = false;
    bool regular = false;
    int failure = 0;
};
