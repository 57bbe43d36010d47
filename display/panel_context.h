#pragma once
// Where the panels draw: each into its bitmap (panel_bitmap.h), which is then
// copied to the main dialog's control at once.
#include <windows.h>

#include "delivery/window_handle.h"
#include "display/panel_bitmap.h"

// Runs paint with the device context of control id's bitmap, then shows the
// bitmap in the control (its device context taken and released around the copy).
template <typename Paint>
void withPanelContext(int id, Paint paint) {
    PanelBitmap* bitmap = panelBitmapOf(id);
    if (!bitmap) return;
    paint(bitmap->context());
    HWND panel = GetDlgItem(windowHandle, id);
    HDC dc = GetDC(panel);
    bitmap->copyTo(dc);
    ReleaseDC(panel, dc);
}
