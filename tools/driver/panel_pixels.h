#pragma once
// Reading the panels back from pixels: a grid cell's background, bar lengths and
// whether a key glyph is in it; the scope's colours. Shared by the display tests,
// which draw into a memory bitmap, and ProgramUser, which reads the screen.
#include <cstdint>
#include <string>
#include <vector>

// 0xRRGGBB pixels, top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> values;

    uint32_t at(int x, int y) const { return values[size_t(y) * size_t(width) + size_t(x)]; }
};

enum : uint32_t {
    LOW_BAR_RGB = 0x00FF00,
    HIGH_BAR_RGB = 0x00FFFF,
    POWER_BAR_RGB = 0xFF00FF,
    KEY_RGB = 0x000000,
};

uint32_t barColour(int bar);
// The length 2·ln(entry + 1) + 1 that the grid draws for an entry.
double expectedBarLength(uint16_t entry);

struct CellReading {
    int barLength[8] = {};       // pixels of the bar's colour on its centre row, from the cell's left edge
    bool barEndCovered[8] = {};  // the pixel just after the bar's end is not the background (a glyph)
    int glyphPixels = 0;         // black pixels
    int otherPixels = 0;         // neither the background, a bar colour nor black: a glyph's smoothed edges
    bool backgroundOnly = true;  // the cell's first row and last column (no bar reaches them) are the background
};

// The cell at column, row of a grid whose top left corner is at (left, top) in pixels.
CellReading readCell(const Pixels& pixels, int left, int top, int column, int row, uint32_t backgroundRgb);

// Whether every pixel of the rectangle is one of the eight corner colours or the background.
bool onlyCornerColours(const Pixels& pixels, int left, int top, int width, int height, uint32_t backgroundRgb,
                       std::string& firstStranger);

// Writes 24-bit BMP files for a person to look at.
bool writeBmp(const std::string& path, const Pixels& pixels);
