#include "window/show_message.h"

#include "resources/resource.h"
#include "window/main_dialog.h"

int loadMessage(UINT id, WCHAR* text) {
    int length = LoadStringW(moduleHandle, id, text, MESSAGE_CAPACITY);
    if (length < 0 || length >= MESSAGE_CAPACITY) length = 0;
    text[length] = 0;
    return length;
}

int showText(HWND owner, const WCHAR* text, UINT type) { return MessageBoxW(owner, text, caption, type); }

// Error c is string 16 - c: -1 to -7 are 17 to 23, -8 is 24.
enum { ERROR_STRING_BASE = 16 };

int showError(HWND owner, int code) { return showMessage(owner, UINT(ERROR_STRING_BASE - code), MB_OK); }
