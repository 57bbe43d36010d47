/*
 * Measures painted panels from their captured pixels and saves them as bitmap files. Colours are
 * compared exactly as 0xRRGGBB, so the top byte of each value must be clear. Callers must pass
 * areas that lie inside the image; only a grid cell's width is cut to the right edge.
 */
#include "panel_pixels.h"

#include <cmath>
#include <cstdio>

#include "tools/wav_bytes.h"

uint32_t barColour(int bar) { return bar < 4 ? LOW_BAR_RGB : bar < 7 ? HIGH_BAR_RGB : POWER_BAR_RGB; }

// Adding 1 inside the logarithm keeps entry 0 defined, with length 1. The largest entry, 65535,
// gives about 23.2.
double expectedBarLength(uint16_t entry) { return 2.0 * std::log(double(entry) + 1.0) + 1.0; }

CellReading readCell(const Pixels& pixels, int left, int top, int column, int row, uint32_t backgroundRgb) {
    CellReading cell;
    int x0 = left + 45 * column;
    int y0 = top + 32 * row;
    // The panel may cut off the grid's last column.
    int width = pixels.width - x0 < 45 ? pixels.width - x0 : 45;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels.at(x0 + x, y0 + y);
            bool isBar = p == LOW_BAR_RGB || p == HIGH_BAR_RGB || p == POWER_BAR_RGB;
            if (p == KEY_RGB) ++cell.glyphPixels;
            else if (p != backgroundRgb && !isBar) ++cell.otherPixels;
            // The top row and last column of a cell must stay free of bars and glyph, so they show
            // the background alone.
            if ((x == width - 1 || y == 0) && p != backgroundRgb) cell.backgroundOnly = false;
        }
    }
    // A bar ends at the last pixel of its colour, so glyph pixels in its middle do not shorten it.
    // A pixel after that end which is not background means the glyph may hide the rest.
    for (int j = 0; j < 8; ++j) {
        int y = y0 + 4 * j + 2;
        int end = 0;
        for (int x = 0; x < width; ++x) {
            if (pixels.at(x0 + x, y) == barColour(j)) end = x + 1;
        }
        cell.barLength[j] = end;
        cell.barEndCovered[j] = end < width && pixels.at(x0 + end, y) != backgroundRgb;
    }
    return cell;
}

// A corner colour has each of its three bytes at 0 or 0xFF. The search goes row by row and stops
// at the first other pixel; firstStranger is set only then.
bool onlyCornerColours(const Pixels& pixels, int left, int top, int width, int height, uint32_t backgroundRgb,
                       std::string& firstStranger) {
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            uint32_t p = pixels.at(x, y);
            bool corner = true;
            for (int shift = 0; shift < 24; shift += 8) {
                uint32_t part = (p >> shift) & 0xFF;
                if (part != 0 && part != 0xFF) corner = false;
            }
            if (!corner && p != backgroundRgb) {
                char text[64];
                std::snprintf(text, sizeof text, "0x%06X at (%d, %d)", unsigned(p), x, y);
                firstStranger = text;
                return false;
            }
        }
    }
    return true;
}

bool writeBmp(const std::string& path, const Pixels& pixels) {
    // Rows are padded to a multiple of 4 bytes: 45 pixels take 135 bytes, stored as 136.
    uint32_t rowBytes = (uint32_t(pixels.width) * 3 + 3) & ~3u;
    uint32_t imageBytes = rowBytes * uint32_t(pixels.height);
    // File header, then a BITMAPINFOHEADER of 24 bits per pixel, rows bottom-up.
    Bytes out = text("BM") + le32(54 + imageBytes) + le32(0) + le32(54) + le32(40) + le32(uint32_t(pixels.width)) +
                le32(uint32_t(pixels.height)) + le16(1) + le16(24) + le32(0) + le32(imageBytes) + le32(0) + le32(0) +
                le32(0) + le32(0);
    for (int y = pixels.height - 1; y >= 0; --y) {
        size_t start = out.size();
        for (int x = 0; x < pixels.width; ++x) {
            uint32_t p = pixels.at(x, y);
            out.push_back(uint8_t(p));
            out.push_back(uint8_t(p >> 8));
            out.push_back(uint8_t(p >> 16));
        }
        while (out.size() - start < rowBytes) out.push_back(0);
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // fclose comes first in the condition so that the file is closed even after a short write, and
    // a failed final flush also counts.
    return std::fclose(file) == 0 && ok;
}
