#pragma once
// The font family the grid's keys are drawn in.
#include <windows.h>

#include <gdiplus.h>

// "Arial", or the generic sans-serif family where Arial cannot be made. Where
// neither can (a fresh Wine prefix has no font for either), the main dialog's own
// font, or else the first installed family with a regular style, so that the keys
// always show. Null if there is no font at all. The caller deletes the family.
Gdiplus::GpFontFamily* keyFontFamily();
