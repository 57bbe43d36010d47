#pragma once
// The menu commands other than those that end the dialog.
#include <windows.h>

void runCommand(HWND dialog, WPARAM id);

void showAbout(HWND dialog);
void loadFile(HWND dialog);
void startRecording(HWND dialog);
void stopRecording(HWND dialog);
