#pragma once
// Runs samples through a detector and collects the blocks it posts.
#include <array>
#include <cstdint>
#include <vector>

#include "analysis/messages.h"
#include "analysis/tone_detector.h"
#include "tests/energies.h"

// Builds the global tables once, as the window does when it starts.
void buildTables();

// Feeds every sample, then takes each WM_TONEENERGIES from the queue, copying and releasing it.
std::vector<Energies> runDetector(ToneDetector& detector, const std::vector<int8_t>& samples);
