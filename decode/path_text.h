#pragma once
// Paths as the output spells them: UTF-8 bytes.
#include <string>

#include "audio/path.h"

// Elsewhere the path's own bytes, unchanged. On Windows the wide path in UTF-8,
// each unpaired surrogate as U+FFFD.
std::string pathText(const PathChar* path);
