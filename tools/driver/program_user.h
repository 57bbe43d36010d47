#pragma once
// Acts on a running zerbafon.exe as a user would: menu commands, the real
// open-file dialog, message boxes, and the pixels of the two panels.
#include <windows.h>

#include <string>
#include <vector>

#include "resources/resource.h"
#include "tools/driver/panel_pixels.h"

// "Z:\..." for a Unix path, as Wine maps the root directory.
std::wstring windowsPath(const std::string& unixPath);

class ProgramUser {
public:
    ~ProgramUser();

    // Starts the program with extra or changed environment variables ("NAME=value")
    // and waits for its main window; false if it does not appear.
    bool start(const std::wstring& exe, const std::vector<std::wstring>& environment = {});
    // The error of the last process creation that failed (0 when none did).
    DWORD lastStartError() const { return startError; }
    HWND window() const { return mainWindow; }
    DWORD processId() const { return process.dwProcessId; }
    HANDLE processHandle() const { return process.hProcess; }

    void command(WPARAM id) const;
    void post(UINT message, WPARAM wParam, LPARAM lParam) const;

    // A top-level dialog of the program owned by the main window with this caption; null after the timeout.
    HWND waitForOwnedDialog(const wchar_t* caption, DWORD timeoutMs = 10000) const;
    // A dialog of the program owned by another of its windows (the Open dialog, say); any caption for null.
    HWND waitForDialogOwnedBy(HWND owner, const wchar_t* caption, DWORD timeoutMs = 10000) const;
    bool waitUntilGone(HWND window, DWORD timeoutMs = 10000) const;
    // Load DTMF (or another load command), then the path typed into the Open dialog and Open pressed.
    bool load(const std::wstring& path, WPARAM loadCommand = IDM_LOADDTMF);
    // Load DTMF, then Cancel in the Open dialog.
    bool loadAndCancel();
    // Waits for a message box, reads its caption and text and presses OK.
    bool readMessageBox(std::wstring& caption, std::wstring& text, DWORD timeoutMs = 10000);

    int progressPosition() const;
    int progressRange() const;
    LONG progressStyle() const;
    // Waits until the bar's position has reached its range (a file has been played).
    bool waitForProgressEnd(DWORD timeoutMs = 20000) const;

    // Screen pixels of a control of the main window, or of the whole window (id 0).
    Pixels capture(int id) const;
    RECT rect(int id) const;
    bool screenshot(const std::string& path) const;
    // Asks for a control to be repainted, as uncovering it would.
    void repaint(int id) const;
    // Minimises the window and restores it, waiting for each; false when either does not happen.
    bool minimiseAndRestore(DWORD timeoutMs = 5000) const;

    // Waits for the process to end; false on a timeout. exitCode holds its exit code.
    bool waitForExit(DWORD& exitCode, DWORD timeoutMs = 10000);

private:
    PROCESS_INFORMATION process = {};
    HWND mainWindow = nullptr;
    DWORD startError = 0;
};

// Asks done() every pollMs until it holds (true) or timeoutMs have passed (false).
template <typename Condition>
bool waitFor(Condition done, DWORD timeoutMs, DWORD pollMs = 10) {
    DWORD start = GetTickCount();
    for (;;) {
        if (done()) return true;
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(pollMs);
    }
}

// Lets the program's message queue drain, e.g. after the last block of a file.
void settle(DWORD ms = 400);
