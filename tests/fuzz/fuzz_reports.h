#pragma once
// The rest of an opened input through both detailed reports (blocks and JSON), to /dev/null.
#include "decode/file_decoder.h"

void reportEverything(FileDecoder& decoder, const char* name, bool live);
