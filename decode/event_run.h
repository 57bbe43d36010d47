#pragma once
// --events: every input on this thread, one after another, each press written as
// it ends (event_writer.h); with --clip the caller-ID messages in the same stream,
// each as it ends. With every channel asked for, each channel of a file is decoded
// on its own, the first channel's presses first (standard input has its first
// channel only: it cannot be read twice).
#include <string>
#include <vector>

#include "decode/options.h"
#include "library/piece_reader.h"
#include "decode/progress.h"

struct EventSettings {
    DetectorKind detector = DETECTOR_GRID;
    bool clip = false;
    bool json = false;
    bool severalFiles = false;
    bool allChannels = false;
};

// False when any input could not be opened or was damaged.
bool decodeEvents(const std::vector<std::string>& inputs, const InputKind& kind, const EventSettings& settings,
                  Progress& progress);
