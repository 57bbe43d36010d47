#pragma once
// The path of the file to play: the open-file dialog writes it, the player opens it.
#include "audio/path.h"

extern PathChar fileName[PATH_CAPACITY];
