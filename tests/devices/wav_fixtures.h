#pragma once
// Crafted WAV files for the device tests.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/wav_bytes.h"


// Writes the bytes to a file of this name in the temporary folder and puts its
// path into fileName; returns the path.
std::wstring useFile(const std::vector<uint8_t>& bytes, const wchar_t* name);
