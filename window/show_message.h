#pragma once
// Message boxes with the program's strings, captioned with the dialog's title.
#include <windows.h>

#include <cstdio>

enum { MESSAGE_CAPACITY = 256 };

// Loads string id into text (MESSAGE_CAPACITY characters), always terminated; its length.
int loadMessage(UINT id, WCHAR* text);
int showText(HWND owner, const WCHAR* text, UINT type);

// Shows string id as it is: with no arguments the text is never read as a format.
inline int showMessage(HWND owner, UINT id, UINT type) {
    WCHAR text[MESSAGE_CAPACITY];
    loadMessage(id, text);
    return showText(owner, text, type);
}

// Shows string id formatted printf-style with the arguments, cut to fit and terminated.
template <typename First, typename... Rest>
int showMessage(HWND owner, UINT id, UINT type, First first, Rest... rest) {
    WCHAR format[MESSAGE_CAPACITY];
    WCHAR text[MESSAGE_CAPACITY];
    loadMessage(id, format);
    _snwprintf(text, MESSAGE_CAPACITY, format, first, rest...);
    text[MESSAGE_CAPACITY - 1] = 0;  // _snwprintf leaves a full buffer unterminated
    return showText(owner, text, type);
}

// A source's error code c (-1 to -8) as its string 16 - c.
int showError(HWND owner, int code);
