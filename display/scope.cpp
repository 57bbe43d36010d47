#include <cstdlib>

#include "display/panel_context.h"
#include "display/panels.h"
#include "resources/resource.h"

// GDI+ after windows.h; the flat functions live in a namespace in MinGW's header.
#include <gdiplus.h>
using namespace Gdiplus;
using namespace Gdiplus::DllExports;

enum { SCOPE_BASELINE = 128, SCOPE_X_STEP = 2 };

// Bits 0, 1 and 2 of a random number pick red, green and blue: one of eight corners.
static ARGB cornerColour(int random) {
    ARGB red = (random & 1) ? 0x00FF0000 : 0;
    ARGB green = (random & 2) ? 0x0000FF00 : 0;
    ARGB blue = (random & 4) ? 0x000000FF : 0;
    return 0xFF000000 | red | green | blue;
}

void paintScope(HDC dc, const int8_t* samples, uint32_t count) {
    // Drawn even when the drawing fails below, so the colour sequence stays the same.
    ARGB colour = cornerColour(std::rand());
    GpGraphics* graphics = nullptr;
    GdipCreateFromHDC(dc, &graphics);
    GpPen* pen = nullptr;
    GdipCreatePen1(colour, 1.0f, UnitWorld, &pen);
    if (graphics && pen) {
        for (uint32_t k = 1; k < count; ++k) {
            GdipDrawLineI(graphics, pen, int(SCOPE_X_STEP * (k - 1)), SCOPE_BASELINE - samples[k - 1],
                          int(SCOPE_X_STEP * k), SCOPE_BASELINE - samples[k]);
        }
    }
    if (pen) GdipDeletePen(pen);
    if (graphics) GdipDeleteGraphics(graphics);
}

void drawScope(const int8_t* samples, uint32_t count) {
    withPanelContext(IDC_SCOPE, [&](HDC dc) { paintScope(dc, samples, count); });
}
