#pragma once
// classifyKey: which keypad key a ToneEnergies block holds, if any.
//
// A tone counts as present when its entry lies in [0.25, 1.0) times the block's
// power (entry 7): a lone tone gives about 1.2 and is not a key, each tone of an
// equal pair about 0.6. The lower bound admits a pair whose weaker tone is down
// by up to about 5.5 dB. Exactly one low-group and one high-group tone make a
// key of "123456789*0#". A block whose power entry is below 16 (windowed samples
// under about one step on average) is quiet, and dither there would pass the
// ratio test, so it gives no key.
#include "analysis/messages.h"

// The key's character, or 0 for none.
char classifyKey(const ToneEnergies& energies);
