#pragma once
// libFuzzer hands bytes; the reader opens paths. Each input goes to one scratch file.
#include <cstddef>
#include <cstdint>

// The path of a scratch file now holding the bytes, or null when it cannot be written.
const char* writeFuzzFile(const uint8_t* data, size_t size);
