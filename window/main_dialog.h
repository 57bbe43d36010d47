#pragma once
// MainDialog: the program's one modal dialog and the dispatch of its messages.
#include <windows.h>

#include "window/progress_scale.h"

enum { CAPTION_CAPACITY = 64 };

extern HINSTANCE moduleHandle;         // the program's own module, taken at entry
extern WCHAR caption[CAPTION_CAPACITY];  // the dialog's title; every message box's caption

class MainDialog {
public:
    void initialise(HWND dialog);
    void command(HWND dialog, WPARAM id);
    void streamStart(HWND dialog, WPARAM totalFrames, LPARAM bufferBytes);
    void sampleBlock(HWND dialog, WPARAM count, LPARAM block);
    void toneEnergies(LPARAM energies);

private:
    ProgressScale progress;  // the playing file's frames as the bar counts them
};

extern MainDialog mainDialog;

// The dialog procedure: FALSE for every message but WM_INITDIALOG.
INT_PTR CALLBACK mainDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
