#pragma once
// "-" names standard input, as an argument and as a path.
#include <string>

#include "audio/path.h"

inline bool isStandardInput(const std::string& argument) { return argument == "-"; }
inline bool isStandardInput(const PathChar* path) { return path[0] == '-' && path[1] == 0; }
