// The program's entry: the platform start-up, the dialog, the shut-down.
#include <windows.h>
#include <commctrl.h>

#include <gdiplus.h>

#include "resources/resource.h"
#include "window/main_dialog.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    InitCommonControls();
    moduleHandle = GetModuleHandleW(nullptr);
    Gdiplus::GdiplusStartupInput startup;  // version 1, no debug callback, nothing suppressed
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &startup, nullptr);
    DialogBoxParamW(moduleHandle, MAKEINTRESOURCEW(IDD_MAIN), nullptr, mainDialogProcedure, 0);
    Gdiplus::GdiplusShutdown(token);
    // A running playback or recording is left to the process's end.
    ExitProcess(0);
}
