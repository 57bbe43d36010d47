#pragma once
// The rest of an opened input through the reports, to /dev/null: both detailed
// grid reports (blocks and JSON), the q24 detector's JSON, or the caller-ID path
// (floats, FSK receiver, q24 presses, DTMF parser) with both of its reports.
#include "decode/file_decoder.h"

void reportEverything(FileDecoder& decoder, const char* name, bool live);
// For an input opened with DETECTOR_Q24.
void reportPresses(FileDecoder& decoder, const char* name);
void reportCallerId(FileDecoder& decoder, const char* name);
