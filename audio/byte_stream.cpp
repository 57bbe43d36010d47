/*
 * Reads bytes straight from a descriptor, with the Windows and POSIX calls behind helpers of equal
 * signatures. openFile() or openStandardInput() sets the descriptor, readSome() makes one
 * successful read and readFull() repeats it. The regular flag, filled in by openFile(), decides
 * whether size() and seek() act at all.
 */
#include "audio/byte_stream.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
int openForReading(const PathChar* path) { return _wopen(path, _O_RDONLY | _O_BINARY); }
int readDescriptor(int fd, void* buffer, uint32_t count) { return _read(fd, buffer, count); }
bool seekDescriptor(int fd, uint64_t offset) { return _lseeki64(fd, static_cast<long long>(offset), SEEK_SET) >= 0; }
void closeDescriptor(int fd) { _close(fd); }
bool describe(int fd, bool& folder, bool& regular, uint64_t& size) {
    struct _stat64 status;
    if (_fstat64(fd, &status) != 0) return false;
    folder = (status.st_mode & _S_IFDIR) != 0;
    regular = (status.st_mode & _S_IFREG) != 0;
    size = status.st_size < 0 ? 0 : uint64_t(status.st_size);
    return true;
}
#else
int openForReading(const PathChar* path) { return open(path, O_RDONLY); }
int readDescriptor(int fd, void* buffer, uint32_t count) { return int(read(fd, buffer, count)); }
bool seekDescriptor(int fd, uint64_t offset) { return lseek(fd, static_cast<off_t>(offset), SEEK_SET) >= 0; }
void closeDescriptor(int fd) { ::close(fd); }
bool describe(int fd, bool& folder, bool& regular, uint64_t& size) {
    struct stat status;
    if (fstat(fd, &status) != 0) return false;
    folder = S_ISDIR(status.st_mode);
    regular = S_ISREG(status.st_mode);
    size = status.st_size < 0 ? 0 : uint64_t(status.st_size);
    return true;
}
#endif

// One read call of at most 1 GiB (the system's count is an int on Windows).
const uint32_t MAX_READ = 1u << 30;

}  // namespace

bool ByteStream::openFile(const PathChar* path) {
    close();
    // close() keeps the old error number, so each open has to clear it.
    failure = 0;
    int fd = openForReading(path);
    if (fd < 0) {
        failure = errno;
        return false;
    }
    // Some systems open a folder for reading; a folder holds no samples.
    bool folder = false;
    uint64_t size = 0;
    if (!describe(fd, folder, regular, size) || folder) {
        // A folder is no system failure and leaves errno unset, hence EISDIR. errno is saved
        // before the descriptor is closed, as closing may overwrite it.
        failure = folder ? EISDIR : errno;
        closeDescriptor(fd);
        regular = false;
        return false;
    }
    descriptor = fd;
    ownsDescriptor = true;
    return true;
}

void ByteStream::openStandardInput() {
    close();
    failure = 0;
#ifdef _WIN32
    // In text mode Windows would turn CR LF pairs into LF and take a Ctrl-Z byte as the end, which
    // corrupts samples.
    _setmode(0, _O_BINARY);
#endif
    // regular stays false after close(), even when standard input is redirected from a file, so
    // size() gives 0 and seek() refuses.
    descriptor = 0;
    ownsDescriptor = false;
}

int32_t ByteStream::readSome(void* buffer, uint32_t count) {
    if (descriptor < 0) return -1;
    if (count > MAX_READ) count = MAX_READ;
    for (;;) {
        int got = readDescriptor(descriptor, buffer, count);
        if (got >= 0) return got;
        // EINTR means a signal arrived before any byte was read; the same read is simply tried
        // again.
        if (errno != EINTR) {
            failure = errno;
            return -1;
        }
    }
}

uint32_t ByteStream::readFull(void* buffer, uint32_t count) {
    uint8_t* at = static_cast<uint8_t*>(buffer);
    uint32_t total = 0;
    while (total < count) {
        int32_t got = readSome(at + total, count - total);
        // End and error both stop the loop, and the bytes so far still count: asked for 10, reads
        // of 4, 4 and 0 return 8.
        if (got <= 0) break;
        total += uint32_t(got);
    }
    return total;
}

uint64_t ByteStream::size() const {
    bool folder = false, isRegular = false;
    uint64_t size = 0;
    // The system is asked on each call, so a file that has grown reports its new length; isRegular
    // only receives a result not needed here.
    return regular && describe(descriptor, folder, isRegular, size) ? size : 0;
}

bool ByteStream::seek(uint64_t offset) { return regular && seekDescriptor(descriptor, offset); }

void ByteStream::close() {
    if (ownsDescriptor && descriptor >= 0) closeDescriptor(descriptor);
    descriptor = -1;
    ownsDescriptor = false;
    regular = false;
}
