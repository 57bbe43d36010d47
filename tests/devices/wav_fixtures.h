#pragma once
// Crafted WAV files for the device tests.
#include <cstdint>
#include <string>
#include <vector>

// A "fmt " body: the 16 bytes of a WAVEFORMATEX without cbSize.
std::vector<uint8_t> formatChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits);

// RIFF "WAVE" with "fmt " and "data"; the data chunk declares declaredSize bytes
// and holds data (fewer bytes than declared make a file cut off in its data).
std::vector<uint8_t> wavBytes(const std::vector<uint8_t>& format, const std::vector<uint8_t>& data, uint32_t declaredSize);
std::vector<uint8_t> wavBytes(const std::vector<uint8_t>& format, const std::vector<uint8_t>& data);

// Writes the bytes to a file of this name in the temporary folder and puts its
// path into fileName; returns the path.
std::wstring useFile(const std::vector<uint8_t>& bytes, const wchar_t* name);
