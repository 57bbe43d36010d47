// The pipeline's notifications as window messages to the main dialog.
#include <windows.h>

#include "analysis/notify.h"
#include "delivery/window_handle.h"

HWND windowHandle;

bool postNotification(unsigned message, uintptr_t wParam, intptr_t lParam) {
    return PostMessageW(windowHandle, message, wParam, lParam) != FALSE;
}
