#pragma once
// What the grid should show for a file: the blocks that zerbafon-decode --blocks
// prints for it, the command-line decoder running the window's pipeline.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/energies.h"

// Runs zerbafon-decode --blocks on the file; false when it fails or prints
// something other than its blocks.
bool expectedCells(const std::wstring& path, std::vector<Energies>& cells);
