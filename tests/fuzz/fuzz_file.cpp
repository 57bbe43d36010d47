/*
 * Writes each input over one scratch file per process and extension, so parallel fuzzers don't
 * collide.
 */
#include "tests/fuzz/fuzz_file.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

const char* writeFuzzFile(const uint8_t* data, size_t size, const char* extension) {
    // Static because the returned pointer refers to it; the next call changes it.
    static std::string path;
    const char* dir = std::getenv("TMPDIR");
    path = std::string(dir && *dir ? dir : "/tmp") + "/zerbafon-fuzz-" + std::to_string(getpid()) + extension;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return nullptr;
    bool written = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written) return nullptr;
    return path.c_str();
}
