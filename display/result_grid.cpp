/*
 * Paints each block's tone energies as one cell of a grid that fills left to right, top to bottom.
 * drawResultCell borrows the panel's device context for paintResultCell, which paints the cell at
 * cellCounter and then advances it. cellCounter and gridGrey are shared between calls, so a call
 * must stand for one new block: painting a block twice would take two cells.
 */
#include <cmath>

#include "analysis/key_classifier.h"
#include "display/key_font.h"
#include "display/panel_context.h"
#include "display/panels.h"
#include "resources/resource.h"

#include <gdiplus.h>
using namespace Gdiplus;
using namespace Gdiplus::DllExports;

int32_t cellCounter = 0;
uint8_t gridGrey = GRID_GREY_FIRST;

static const ARGB LOW_TONE_COLOUR = 0xFF00FF00;   // green, entries 0 to 3
static const ARGB HIGH_TONE_COLOUR = 0xFF00FFFF;  // cyan, entries 4 to 6
static const ARGB POWER_COLOUR = 0xFFFF00FF;      // magenta, entry 7
static const ARGB KEY_COLOUR = 0xFF000000;
static const REAL BAR_WIDTH = 3.0f;
static const REAL KEY_POINTS = 14.0f;
static const REAL KEY_ORIGIN = 5.0f;

// 1 pixel for 0, about 23 for 65535.
static REAL barLength(uint16_t entry) { return REAL(2.0 * std::log(double(entry) + 1.0) + 1.0); }

static void paintKey(GpGraphics* graphics, char key) {
    GpFontFamily* family = keyFontFamily();
    GpFont* font = nullptr;
    if (family) GdipCreateFont(family, KEY_POINTS, FontStyleRegular, UnitPoint, &font);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(KEY_COLOUR, &brush);
    // A failed family, font or brush leaves its pointer null; the key is then skipped and whatever
    // was made is still freed.
    if (font && brush) {
        WCHAR text = WCHAR(key);
        RectF origin(KEY_ORIGIN, KEY_ORIGIN, 0.0f, 0.0f);  // no layout box: drawn from the point
        GdipDrawString(graphics, &text, 1, font, &origin, nullptr, brush);
    }
    if (brush) GdipDeleteBrush(brush);
    if (font) GdipDeleteFont(font);
    if (family) GdipDeleteFontFamily(family);
}

static void paintCell(GpGraphics* graphics, const ToneEnergies& energies, int32_t cell) {
    // Moves the origin to the cell's corner, so the drawing below uses cell coordinates: cell 47
    // is column 7, row 2, at x 315, y 64.
    GdipTranslateWorldTransform(graphics, REAL(CELL_WIDTH * (cell % GRID_COLUMNS)),
                                REAL(CELL_HEIGHT * (cell / GRID_COLUMNS)), MatrixOrderPrepend);

    GpSolidFill* background = nullptr;
    // The multiplication copies the grey into red, green and blue: 0xC0 gives the opaque
    // 0xFFC0C0C0.
    GdipCreateSolidFill(0xFF000000 + ARGB(gridGrey) * 0x010101, &background);
    if (background) {
        // Covers what the previous page left in this cell, whose bars could be longer.
        GdipFillRectangleI(graphics, background, 0, 0, CELL_WIDTH, CELL_HEIGHT);
        GdipDeleteBrush(background);
    }

    GpPen* low = nullptr;
    GpPen* high = nullptr;
    GpPen* power = nullptr;
    GdipCreatePen1(LOW_TONE_COLOUR, BAR_WIDTH, UnitWorld, &low);
    GdipCreatePen1(HIGH_TONE_COLOUR, BAR_WIDTH, UnitWorld, &high);
    GdipCreatePen1(POWER_COLOUR, BAR_WIDTH, UnitWorld, &power);
    for (int j = 0; j < 8; ++j) {
        GpPen* pen = j < 4 ? low : j < POWER_ENTRY ? high : power;
        // Centre lines at 2, 6, ... 30 leave one pixel between the 3-pixel bars and keep all eight
        // within the 32-pixel cell.
        REAL y = REAL(4 * j + 2);
        if (pen) GdipDrawLine(graphics, pen, 0.0f, y, barLength(energies.entries[j]), y);
    }
    if (power) GdipDeletePen(power);
    if (high) GdipDeletePen(high);
    if (low) GdipDeletePen(low);

    char key = classifyKey(energies);
    if (key) paintKey(graphics, key);
}

void paintResultCell(HDC dc, const ToneEnergies& energies) {
    GpGraphics* graphics = nullptr;
    if (GdipCreateFromHDC(dc, &graphics) == Ok && graphics) {
        paintCell(graphics, energies, cellCounter);
        GdipDeleteGraphics(graphics);
    }
    // The grid moves on whether or not the drawing succeeded.
    if (++cellCounter == GRID_CELLS) {
        gridGrey ^= GRID_GREY_TOGGLE;
        cellCounter = 0;
    }
}

void drawResultCell(const ToneEnergies& energies) {
    withPanelContext(IDC_GRID, [&](HDC dc) { paintResultCell(dc, energies); });
}
