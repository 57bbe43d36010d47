#pragma once
// Where the panels' device contexts come from: the main dialog's controls.
#include <windows.h>

#include "delivery/window_handle.h"

// Runs paint with the device context of the dialog's control id, then releases it.
template <typename Paint>
void withPanelContext(int id, Paint paint) {
    HWND panel = GetDlgItem(windowHandle, id);
    HDC dc = GetDC(panel);
    paint(dc);
    ReleaseDC(panel, dc);
}
