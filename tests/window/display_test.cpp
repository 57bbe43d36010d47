// The panels drawn into a memory bitmap and read back pixel by pixel.
#include <windows.h>

#include <gdiplus.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "analysis/key_classifier.h"
#include "display/key_font.h"
#include "display/panels.h"
#include "tools/driver/panel_pixels.h"

namespace {

// Registered during static initialisation, so GDI+ is started before the first test runs and shut
// down after the last. GoogleTest owns the registered object and deletes it itself.
class GdiplusSession : public ::testing::Environment {
public:
    void SetUp() override {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
    }
    void TearDown() override { Gdiplus::GdiplusShutdown(token); }

private:
    ULONG_PTR token = 0;
};
::testing::Environment* const gdiplus = ::testing::AddGlobalTestEnvironment(new GdiplusSession);

const uint32_t PANEL_RGB = 0x405060;  // stands for the button face under the panels

// A 32-bit top-down bitmap in a memory device context, cleared to PANEL_RGB.
class MemoryPanel {
public:
    // The negative height puts the top row first in memory, and rows of 32-bit pixels need no
    // padding, so the pixel at (x, y) is bits[y * width + x].
    MemoryPanel(int width, int height) : width(width), height(height) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc = CreateCompatibleDC(nullptr);
        // The pixel memory behind bits belongs to the bitmap and is gone once the bitmap is
        // deleted.
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old = SelectObject(dc, bitmap);
        for (int i = 0; i < width * height; ++i) bits[i] = PANEL_RGB;
    }
    ~MemoryPanel() {
        // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
        // first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC context() const { return dc; }
    Pixels pixels() const {
        // GDI may batch drawing calls. Without the flush, the memory read below could lack the
        // last of them.
        GdiFlush();
        Pixels p;
        p.width = width;
        p.height = height;
        p.values.resize(size_t(width) * height);
        // The top byte is no part of the colour and drawing may change it, so it is masked off to
        // allow plain comparison with 0xRRGGBB values.
        for (size_t i = 0; i < p.values.size(); ++i) p.values[i] = bits[i] & 0xFFFFFF;
        return p;
    }

private:
    int width, height;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    uint32_t* bits = nullptr;
};

// The list must not be longer than the entries. A shorter one leaves the rest at 0.
ToneEnergies energiesOf(std::initializer_list<uint16_t> values) {
    ToneEnergies e = {};
    int i = 0;
    for (uint16_t v : values) e.entries[i++] = v;
    return e;
}

class ResultGrid : public ::testing::Test {
protected:
    // Painting advances these two globals, so they are reset on both sides of each test. Otherwise
    // the place and grey of a cell would depend on which tests ran before.
    void SetUp() override {
        cellCounter = 0;
        gridGrey = GRID_GREY_FIRST;
    }
    void TearDown() override {
        cellCounter = 0;
        gridGrey = GRID_GREY_FIRST;
    }
    MemoryPanel panel{GRID_COLUMNS * CELL_WIDTH, GRID_ROWS * CELL_HEIGHT};
};

// The expected length is fractional while a bar ends on a whole pixel, hence the tolerance of 1.
// For example, entry 5000 gives 2 * ln(5001) + 1, about 18.03. A covered end excuses only a bar
// that reads too short; one that reads too long still fails.
void expectBars(const CellReading& cell, const ToneEnergies& e, const char* name) {
    for (int j = 0; j < 8; ++j) {
        double expected = expectedBarLength(e.entries[j]);
        if (cell.barEndCovered[j] && cell.barLength[j] < expected) continue;  // the glyph lies over its end
        EXPECT_NEAR(cell.barLength[j], expected, 1.0) << name << ", bar " << j;
    }
}

struct CellCase {
    const char* name;
    ToneEnergies energies;
};

// Painting starts at counter 0 and moves one column per cell, so case i is read back from column i
// of row 0. The six cases fill columns 0 to 5, which leaves column 6 to show that nothing was
// drawn beyond them.
TEST_F(ResultGrid, CellsHoldBarsOfLogLengthAndTheirKeyOnGrey) {
    const CellCase cases[] = {
        {"silence", energiesOf({0, 0, 0, 0, 0, 0, 0, 0})},
        {"key 1", energiesOf({5000, 12, 3, 1, 5200, 40, 2, 8300})},
        {"key #", energiesOf({1, 2, 3, 5100, 0, 7, 4900, 8000})},
        {"lone 941 Hz", energiesOf({0, 1, 9, 9600, 0, 0, 1, 8000})},
        {"all full", energiesOf({65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535})},
        {"rising", energiesOf({1, 3, 7, 20, 54, 148, 403, 1096})},
    };
    for (const CellCase& c : cases) paintResultCell(panel.context(), c.energies);
    EXPECT_EQ(cellCounter, int(sizeof cases / sizeof cases[0]));
    Pixels pixels = panel.pixels();
    writeBmp("display_cells.bmp", pixels);  // for a person to look at
    for (int i = 0; i < int(sizeof cases / sizeof cases[0]); ++i) {
        const CellCase& c = cases[i];
        CellReading cell = readCell(pixels, 0, 0, i, 0, 0xC0C0C0);
        expectBars(cell, c.energies, c.name);
        EXPECT_TRUE(cell.backgroundOnly) << c.name;
        // The classifier itself decides whether a glyph is due, so this test checks the painting
        // and not the classification. Blended glyph edges count as otherPixels, which is why those
        // must be 0 only in a cell without a key.
        if (classifyKey(c.energies)) {
            EXPECT_GT(cell.glyphPixels, 10) << c.name;
        } else {
            EXPECT_EQ(cell.glyphPixels, 0) << c.name;
            EXPECT_EQ(cell.otherPixels, 0) << c.name;
        }
    }
    // Nothing outside the cells drawn.
    CellReading untouched = readCell(pixels, 0, 0, 6, 0, PANEL_RGB);
    EXPECT_EQ(untouched.otherPixels + untouched.glyphPixels, 0);
    EXPECT_TRUE(untouched.backgroundOnly);
}

// An entry of 0 has length 2 * ln(1) + 1 = 1, so only x = 0 is coloured. Row 4 * j + 2 runs
// through bar j, from row 2 for the first to row 30 for the last, and row 4 * j lies in the gap
// above it.
TEST_F(ResultGrid, ZeroEntriesDrawOnePixelBarsAtTheirHeights) {
    paintResultCell(panel.context(), energiesOf({0, 0, 0, 0, 0, 0, 0, 0}));
    Pixels pixels = panel.pixels();
    for (int j = 0; j < 8; ++j) {
        int y = 4 * j + 2;
        EXPECT_EQ(pixels.at(0, y), barColour(j)) << j;
        EXPECT_EQ(pixels.at(2, y), 0xC0C0C0u) << j;
        EXPECT_EQ(pixels.at(0, 4 * j), 0xC0C0C0u) << "gap above bar " << j;
    }
}

TEST_F(ResultGrid, LastCellOfAPageIsBottomRightAndTheNextPageTurnsGrey) {
    ToneEnergies quiet = energiesOf({0, 0, 0, 0, 0, 0, 0, 0});
    // Setting the counter by hand reaches the end of the page without painting the cells before
    // it, so the neighbour in column 18 must still show the bare panel.
    cellCounter = GRID_CELLS - 1;
    paintResultCell(panel.context(), quiet);
    EXPECT_EQ(cellCounter, 0);
    EXPECT_EQ(gridGrey, 0xD4);
    paintResultCell(panel.context(), quiet);
    EXPECT_EQ(cellCounter, 1);
    Pixels pixels = panel.pixels();
    EXPECT_TRUE(readCell(pixels, 0, 0, 19, 12, 0xC0C0C0).backgroundOnly);
    EXPECT_TRUE(readCell(pixels, 0, 0, 0, 0, 0xD4D4D4).backgroundOnly);
    EXPECT_EQ(readCell(pixels, 0, 0, 18, 12, PANEL_RGB).otherPixels, 0);

    // The page after that is 0xC0 again.
    cellCounter = GRID_CELLS - 1;
    paintResultCell(panel.context(), quiet);
    EXPECT_EQ(gridGrey, 0xC0);
}

// The buffer has LF_FACESIZE characters, the size that GDI+ requires for a family name. If the
// call fails, the name stays empty.
std::wstring familyName(Gdiplus::GpFontFamily* family) {
    WCHAR name[LF_FACESIZE] = L"";
    Gdiplus::DllExports::GdipGetFamilyName(family, name, LANG_NEUTRAL);
    return name;
}

// Where Arial exists (Windows) the keys are drawn in it, as they always were;
// where it does not, in some face of the machine's.
TEST(KeyFont, IsArialWhereArialExists) {
    // The test deletes the family it gets here, at its end.
    Gdiplus::GpFontFamily* family = keyFontFamily();
    ASSERT_NE(family, nullptr);
    Gdiplus::GpFontFamily* arial = nullptr;
    if (Gdiplus::DllExports::GdipCreateFontFamilyFromName(L"Arial", nullptr, &arial) == Gdiplus::Ok) {
        EXPECT_EQ(familyName(family), familyName(arial));
        Gdiplus::DllExports::GdipDeleteFontFamily(arial);
    } else {
        std::printf("no Arial: the keys are drawn in %ls\n", familyName(family).c_str());
    }
    Gdiplus::DllExports::GdipDeleteFontFamily(family);
}

// The pen colour that the scope draws with after rand() returned r.
uint32_t cornerRgb(int r) { return ((r & 1) ? 0xFF0000u : 0) | ((r & 2) ? 0x00FF00u : 0) | ((r & 4) ? 0x0000FFu : 0); }

TEST(Scope, EachBlockTakesTheNextCornerColourAndSpansTwoPixelsPerSample) {
    MemoryPanel panel(900, 260);
    std::srand(7);
    // The colours are predicted by drawing three numbers from a seed and then seeding again, so
    // that paintScope meets the same sequence. This holds only while each block takes exactly one
    // number. The low three bits pick red, green and blue: 5 gives 0xFF00FF.
    int first = std::rand();
    int second = std::rand();
    int third = std::rand();
    // The seed is chosen so that the three colours differ.
    ASSERT_NE(cornerRgb(first), cornerRgb(second));
    ASSERT_NE(cornerRgb(second), cornerRgb(third));
    std::srand(7);

    int8_t one = 100;
    paintScope(panel.context(), &one, 1);  // draws nothing, but takes a colour
    int8_t ramp[400];
    // Even samples are -50 and odd ones 50, so the trace swings between y = 178 and y = 78 and
    // must stay within them.
    for (int k = 0; k < 400; ++k) ramp[k] = int8_t(k % 2 ? 50 : -50);
    paintScope(panel.context(), ramp, 400);
    // The lowest sample lies at y = 128 + 128 = 256, still inside the panel of 260 rows and well
    // clear of the ramp.
    int8_t flat[3] = {-128, -128, -128};
    paintScope(panel.context(), flat, 3);

    Pixels pixels = panel.pixels();
    int right = 0;
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 900; ++x) {
            uint32_t p = pixels.at(x, y);
            if (p == PANEL_RGB) continue;
            // Three samples at two pixels each span x = 0 to 4. Any other drawn pixel must belong
            // to the ramp.
            if (y == 256 && x <= 4) {
                EXPECT_EQ(p, cornerRgb(third)) << x;
                continue;
            }
            EXPECT_EQ(p, cornerRgb(second)) << x << "," << y;
            if (x > right) right = x;
            EXPECT_GE(y, 78);
            EXPECT_LE(y, 178);
        }
    // The last of 400 samples has index 399 and lies at x = 2 * 399.
    EXPECT_EQ(right, 798);
    EXPECT_EQ(pixels.at(0, 178), cornerRgb(second));  // 128 - (-50)
    EXPECT_EQ(pixels.at(2, 78), cornerRgb(second));   // 128 - 50
}

}  // namespace
