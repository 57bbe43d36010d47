#pragma once
// The rest of an opened input through the reports, to /dev/null: both detailed
// grid reports (blocks and JSON), the q24 detector's JSON, or the caller-ID path
// (floats, FSK receiver, q24 presses, DTMF parser) with both of its reports.
#include "library/input_decoders.h"

void reportEverything(GridInput& input, const char* name, bool live);
void reportPresses(Q24Input& input, const char* name);
void reportCallerId(ClipInput& input, const char* name);
