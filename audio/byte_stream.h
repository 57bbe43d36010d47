#pragma once
// ByteStream: bytes read forward from a file or from standard input, through the
// descriptor itself (no stdio buffer between the system and the caller's buffer).
//
// A pipe gives what has arrived: readSome returns as soon as there is anything,
// so a live source is decoded as it comes. Standard input is never seeked; a file
// can be (seek), so that several readers can each start at their own offset.
#include <cstdint>

#include "audio/path.h"

class ByteStream {
public:
    ByteStream() = default;
    ByteStream(const ByteStream&) = delete;
    ByteStream& operator=(const ByteStream&) = delete;
    ~ByteStream() { close(); }

    // False when there is no such file or it is a folder.
    bool openFile(const PathChar* path);
    // Standard input, in binary mode on Windows; close() leaves it open.
    void openStandardInput();
    bool isOpen() const { return descriptor >= 0; }
    bool isFile() const { return ownsDescriptor; }

    // Up to count bytes, as many as are there now; 0 at the end, -1 on an error.
    int32_t readSome(void* buffer, uint32_t count);
    // count bytes unless the stream ends or fails first: how many were read.
    uint32_t readFull(void* buffer, uint32_t count);
    // Files only: the file's length in bytes (0 for a stream).
    uint64_t size() const;
    // Files only: the next read starts at this offset.
    bool seek(uint64_t offset);
    void close();

private:
    int descriptor = -1;
    bool ownsDescriptor = false;
};
