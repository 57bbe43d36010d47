#pragma once
// What each panel shows, kept: a bitmap of the panel's size in a memory device
// context of its own, made when the dialog initialises and kept for the whole run.
// The panels draw into it with the same calls as into a window, copy it to the
// panel at once, and copy it again whenever the panel is repainted
// (WM_DRAWITEM), so minimising or covering the window loses nothing.
//
// Memory: two bitmaps of the panels' size in the screen's format (894 × 250 and
// 894 × 416 pixels with the dialog's font, about 0.9 and 1.5 MB at 32 bits) and
// their two device contexts; nothing per block.
#include <windows.h>

class PanelBitmap {
public:
    // A bitmap of the panel's client size, filled with the button face that an
    // empty panel shows. False (the panel then draws nothing) when it cannot be made.
    bool create(HWND panel);
    // Where to draw; null when create failed or was never called.
    HDC context() const { return dc; }
    // The whole bitmap to target's top left corner.
    void copyTo(HDC target) const;

private:
    HDC dc = nullptr;  // the bitmap stays selected into it for the whole run
    int width = 0;
    int height = 0;
};

extern PanelBitmap scopeBitmap;  // panel IDC_SCOPE
extern PanelBitmap gridBitmap;   // panel IDC_GRID

// Makes both bitmaps for the dialog's panels.
void createPanelBitmaps(HWND dialog);
// The bitmap of control id; null for any other control.
PanelBitmap* panelBitmapOf(int id);
// For WM_DRAWITEM: copies the panel's bitmap into the item's device context;
// false when the item is not a panel.
bool repaintPanel(const DRAWITEMSTRUCT& item);
