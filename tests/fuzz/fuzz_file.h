#pragma once
// libFuzzer hands bytes; the reader opens paths. Each input goes to one scratch file.
#include <cstddef>
#include <cstdint>

// The path of a scratch file now holding the bytes, or null when it cannot be written.
// extension: how the file's name ends (demuxers without a signature go by it).
const char* writeFuzzFile(const uint8_t* data, size_t size, const char* extension = ".wav");
