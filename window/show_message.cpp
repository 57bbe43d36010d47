/*
 * Loads string resources and shows them in message boxes under the dialog's caption.
 */
#include "window/show_message.h"

#include "audio/source_results.h"
#include "resources/resource.h"
#include "window/main_dialog.h"

int loadMessage(UINT id, WCHAR* text) {
    int length = LoadStringW(moduleHandle, id, text, MESSAGE_CAPACITY);
    // A failed load yields an empty string.
    if (length < 0 || length >= MESSAGE_CAPACITY) length = 0;
    text[length] = 0;
    return length;
}

int showText(HWND owner, const WCHAR* text, UINT type) { return MessageBoxW(owner, text, caption, type); }

// Subtracting the negative code counts upwards from the base: -3 selects base + 3.
int showError(HWND owner, int code) { return showMessage(owner, UINT(SOURCE_STRING_BASE - code), MB_OK); }
