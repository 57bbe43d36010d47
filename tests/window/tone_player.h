#pragma once
// Plays DTMF keys through the default sound output, as a phone next to the
// microphone would; in the test session they reach the program's recording.
#include <string>

// Keys of "123456789*0#", each toneMs long after gapMs of silence, at amplitude
// 60 in the 8-bit units of a recording (960 of 16 bits). Returns when played.
bool playKeys(const std::string& keys, unsigned toneMs, unsigned gapMs);
