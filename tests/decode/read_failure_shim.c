// A read() that fails the way a disk with a bad sector does, for tests run with
// LD_PRELOAD. With READ_FAILURE_AT=N and READ_FAILURE_PATH=TEXT, a descriptor
// whose file's name holds TEXT ("pipe:" for a pipe) gives its bytes up to offset
// N (a read across it is cut short there) and then fails with EIO. A pipe has no
// offset: its bytes are counted. With SEEK_FAILURE_PATH=TEXT and SEEK_FAILURE_AT=N,
// a seek from the start of such a file to offset N or past it fails with EIO.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { COUNTED = 1024 };
static unsigned long long pipeBytes[COUNTED];

static int watchedBy(int fd, const char* variable) {
    const char* text = getenv(variable);
    if (!text || !*text) return 0;
    char link[64], name[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t length = readlink(link, name, sizeof name - 1);
    if (length < 0) return 0;
    name[length] = 0;
    return strstr(name, text) != NULL;
}

static int watched(int fd) { return watchedBy(fd, "READ_FAILURE_PATH"); }

off_t lseek(int fd, off_t offset, int whence) {
    static off_t (*next)(int, off_t, int);
    if (!next) next = (off_t(*)(int, off_t, int))dlsym(RTLD_NEXT, "lseek");
    const char* at = getenv("SEEK_FAILURE_AT");
    if (whence == SEEK_SET && at && offset >= (off_t)strtoll(at, NULL, 10) && watchedBy(fd, "SEEK_FAILURE_PATH")) {
        errno = EIO;
        return -1;
    }
    return next(fd, offset, whence);
}

ssize_t read(int fd, void* buffer, size_t count) {
    static ssize_t (*next)(int, void*, size_t);
    if (!next) next = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
    const char* at = getenv("READ_FAILURE_AT");
    if (!at || !watched(fd)) return next(fd, buffer, count);
    unsigned long long failAt = strtoull(at, NULL, 10);
    off_t offset = lseek(fd, 0, SEEK_CUR);
    int counted = offset < 0 && fd >= 0 && fd < COUNTED;
    unsigned long long position = offset >= 0 ? (unsigned long long)offset : counted ? pipeBytes[fd] : 0;
    if (position >= failAt) {
        errno = EIO;
        return -1;
    }
    if (count > failAt - position) count = (size_t)(failAt - position);
    ssize_t got = next(fd, buffer, count);
    if (got > 0 && counted) pipeBytes[fd] += (unsigned long long)got;
    return got;
}
