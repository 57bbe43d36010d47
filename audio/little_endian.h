#pragma once
// Little-endian fields read from bytes: RIFF headers, format records and samples
// are all stored this way, whatever the machine's own order.
#include <cstdint>

inline uint32_t littleEndian16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t littleEndian32(const uint8_t* p) { return littleEndian16(p) | littleEndian16(p + 2) << 16; }
