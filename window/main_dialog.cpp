#include "window/main_dialog.h"

#include <commctrl.h>

#include "analysis/messages.h"
#include "analysis/tone_detector.h"
#include "analysis/tone_tables.h"
#include "audio/wave_player.h"
#include "display/panels.h"
#include "resources/resource.h"
#include "window/commands.h"
#include "delivery/window_handle.h"

HINSTANCE moduleHandle;
WCHAR caption[CAPTION_CAPACITY];
MainDialog mainDialog;

INT_PTR CALLBACK mainDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: mainDialog.initialise(dialog); return TRUE;
    case WM_COMMAND: mainDialog.command(dialog, wParam); break;
    case WM_STREAMSTART: mainDialog.streamStart(dialog, wParam); break;
    case WM_SAMPLEBLOCK: mainDialog.sampleBlock(dialog, wParam, lParam); break;
    case WM_TONEENERGIES: mainDialog.toneEnergies(lParam); break;
    case WM_DRAWITEM: break;  // nothing is kept, so nothing is repainted
    }
    return FALSE;
}

void MainDialog::initialise(HWND dialog) {
    HICON icon = LoadIconW(moduleHandle, MAKEINTRESOURCEW(IDI_APP));
    // GCLP_HICON and SetClassLongPtrW are GCL_HICON and SetClassLongW on 32-bit Windows.
    SetClassLongPtrW(dialog, GCLP_HICON, LONG_PTR(icon));
    windowHandle = dialog;
    GetWindowTextW(dialog, caption, CAPTION_CAPACITY);
    buildSineTable(SineTable);
    windowTable.build(ToneDetector::BLOCK_LENGTH);
}

void MainDialog::command(HWND dialog, WPARAM id) {
    // The whole parameter is the identifier: accelerator and control notifications are not commands here.
    if (id == IDOK || id == IDCANCEL) {  // Enter, Esc, the close box, File ▸ Exit
        EndDialog(dialog, INT_PTR(id));
        return;
    }
    runCommand(dialog, id);
}

void MainDialog::streamStart(HWND dialog, WPARAM totalFrames) {
    HWND bar = GetDlgItem(dialog, IDC_PROGRESS);
    if (totalFrames != 0) {
        SendMessageW(bar, PBM_SETRANGE32, 0, LPARAM(totalFrames));
        SendMessageW(bar, PBM_SETSTEP, 1, 0);
        SendMessageW(bar, PBM_SETPOS, 0, 0);
        return;
    }
    // A live source has no end: the bar runs as a marquee, a style that is never taken away.
    SetWindowLongW(bar, GWL_STYLE, GetWindowLongW(bar, GWL_STYLE) | PBS_MARQUEE);
    SendMessageW(bar, PBM_SETMARQUEE, TRUE, 0);
}

void MainDialog::sampleBlock(HWND dialog, WPARAM count, LPARAM block) {
    int8_t* samples = reinterpret_cast<int8_t*>(block);
    if (count == 0) {  // the file's data is exhausted, whichever source posted it
        wavePlayer.close();
        releaseSampleBlock(samples);
        return;
    }
    SendDlgItemMessageW(dialog, IDC_PROGRESS, PBM_DELTAPOS, count, 0);
    if (samples) {
        drawScope(samples, uint32_t(count));
        for (WPARAM k = 0; k < count; ++k) toneDetector.feed(samples[k]);
    }
    releaseSampleBlock(samples);
}

void MainDialog::toneEnergies(LPARAM energies) {
    ToneEnergies* block = reinterpret_cast<ToneEnergies*>(energies);
    if (block) drawResultCell(*block);
    releaseToneEnergies(block);
}
