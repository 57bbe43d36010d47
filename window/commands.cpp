/*
 * Carries out the dialog's menu commands. Loading a file and starting a recording follow the same
 * path: start the source, show its error if the result is negative, otherwise prepare the shared
 * tone detector for that source's sample rate.
 */
#include "window/commands.h"

#include <commctrl.h>

#include "analysis/tone_detector.h"
#include "audio/file_name.h"
#include "audio/wave_player.h"
#include "audio/wave_recorder.h"
#include "display/panels.h"
#include "resources/resource.h"
#include "window/open_file_name.h"
#include "window/show_message.h"

// An identifier without a case is ignored.
void runCommand(HWND dialog, WPARAM id) {
    switch (id) {
    case IDM_ABOUT: showAbout(dialog); break;
    case IDM_LOADDTMF: loadFile(dialog); break;
    case IDM_LOADCLIP: loadFile(dialog); break;
    case IDM_RECORD: startRecording(dialog); break;
    case IDM_STOPRECORD: stopRecording(dialog); break;
    }
}

void showAbout(HWND dialog) { showMessage(dialog, IDS_ABOUT, MB_OK); }

void loadFile(HWND dialog) {
    OpenFileRecord record;
    // The chosen path is written straight into the shared fileName buffer. The record must outlive
    // the call, since it holds the filter text.
    if (!GetOpenFileNameW(initOpenFileName(record, dialog, fileName, PATH_CAPACITY, IDS_FILTER,
                                           OFN_FILEMUSTEXIST | OFN_HIDEREADONLY)))
        return;  // cancelled, or the dialog failed: nothing changes
    cellCounter = 0;  // even if the file then fails to open
    int result = wavePlayer.open();
    if (result < 0) {
        showError(dialog, result);
        return;
    }
    // Reached only after a successful open, so a failure leaves the detector's rate and state
    // alone.
    toneDetector.setRate(wavePlayer.sampleRate());
    toneDetector.reset();
}

void startRecording(HWND dialog) {
    int result = waveRecorder.start();
    if (result < 0) {
        showError(dialog, result);  // the marquee, already started, runs until Stop recording
        return;
    }
    toneDetector.setRate(waveRecorder.sampleRate());
    toneDetector.reset();
}

void stopRecording(HWND dialog) {
    waveRecorder.stop();
    // Stops the animation only; the bar keeps its marquee style.
    SendDlgItemMessageW(dialog, IDC_PROGRESS, PBM_SETMARQUEE, FALSE, 0);
}
