#pragma once
// The ToneRows of a set of increments, built once and shared by every decoder
// on every thread that decodes at that rate.
//
// Up to KEPT sets stay built (458,752 bytes each); a rate beyond that replaces the
// oldest, which lives on as long as a decoder still holds it. Null when the memory
// cannot be had: the detector then goes sample by sample.
#include <memory>

#include "analysis/tone_rows.h"

enum { KEPT_ROW_SETS = 4 };

std::shared_ptr<const ToneRows> sharedRows(const uint16_t increments[TONE_COUNT]);

// The window builds the sine and window tables when its dialog initialises;
// here the first decoder or receiver does, once for every thread.
void buildToneTablesOnce();
