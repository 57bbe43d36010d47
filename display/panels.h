#pragma once
// The dialog's two panels, drawn into as the data arrives, each into a bitmap
// of its own that the panel shows (panel_bitmap.h).
//
// drawScope and drawResultCell draw into the panel's bitmap and show it in the
// main dialog's control; paintScope and paintResultCell draw into any device
// context, so a test can draw into a memory bitmap the same way.
#include <windows.h>

#include <cstdint>

#include "analysis/messages.h"

// The result grid: 20 × 13 cells of 45 × 32 pixels, one per ToneEnergies block.
enum {
    GRID_COLUMNS = 20,
    GRID_ROWS = 13,
    GRID_CELLS = GRID_COLUMNS * GRID_ROWS,
    CELL_WIDTH = 45,
    CELL_HEIGHT = 32,
};
enum : uint8_t {
    GRID_GREY_FIRST = 0xC0,    // the first page's cell background
    GRID_GREY_TOGGLE = 0x14,   // XORed in at every new page: 0xC0, 0xD4, 0xC0, ...
};

extern int32_t cellCounter;  // the next cell, 0 to 259
extern uint8_t gridGrey;     // the current page's background grey

// A block of count samples as a waveform over the earlier ones, in the next of
// the eight corner colours of the C runtime's random sequence.
void drawScope(const int8_t* samples, uint32_t count);
void paintScope(HDC dc, const int8_t* samples, uint32_t count);

// The next grid cell: background, eight logarithmic bars and the key, if any.
void drawResultCell(const ToneEnergies& energies);
void paintResultCell(HDC dc, const ToneEnergies& energies);
