/*
 * Keeps one off-screen bitmap per panel and copies it out when the panel must be repainted.
 * createPanelBitmaps has to run once the dialog's controls exist; repaintPanel then finds the
 * bitmap by control id and copies it.
 */
#include "display/panel_bitmap.h"

#include "resources/resource.h"

PanelBitmap scopeBitmap;
PanelBitmap gridBitmap;

bool PanelBitmap::create(HWND panel) {
    RECT client = {};
    GetClientRect(panel, &client);
    HDC panelDc = GetDC(panel);
    // The screen's format, as the panel's own device context has it.
    HDC memory = CreateCompatibleDC(panelDc);
    HBITMAP made = CreateCompatibleBitmap(panelDc, client.right, client.bottom);
    ReleaseDC(panel, panelDc);
    // Either call can fail alone, so the one that succeeded is freed and the members stay unset.
    if (!memory || !made) {
        if (made) DeleteObject(made);
        if (memory) DeleteDC(memory);
        return false;
    }
    // Selected for the whole run, so the bitmap is never deselected or deleted.
    SelectObject(memory, made);
    // A new bitmap's contents are undefined, so it is filled before it can be shown.
    FillRect(memory, &client, GetSysColorBrush(COLOR_BTNFACE));
    dc = memory;
    width = client.right;
    height = client.bottom;
    return true;
}

void PanelBitmap::copyTo(HDC target) const {
    if (dc) BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
}

void createPanelBitmaps(HWND dialog) {
    scopeBitmap.create(GetDlgItem(dialog, IDC_SCOPE));
    gridBitmap.create(GetDlgItem(dialog, IDC_GRID));
}

PanelBitmap* panelBitmapOf(int id) {
    switch (id) {
    case IDC_SCOPE: return &scopeBitmap;
    case IDC_GRID: return &gridBitmap;
    default: return nullptr;
    }
}

bool repaintPanel(const DRAWITEMSTRUCT& item) {
    PanelBitmap* bitmap = panelBitmapOf(int(item.CtlID));
    if (!bitmap) return false;
    bitmap->copyTo(item.hDC);
    return true;
}
