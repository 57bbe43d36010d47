#pragma once
// The main dialog's handle: every notification is posted to it. The dialog stores
// it when it initialises; a test program may store a window of its own instead.
#include <windows.h>

extern HWND windowHandle;
