/*
 * Drives another process through its windows: start() launches it and keeps the process handles
 * and the main window, and the other methods post messages to that window, search for its dialogs
 * or read its controls and pixels. They rely on a start() that returned true, as before it the
 * process and window handles are null. Waiting is done by polling with waitFor, so a window that
 * does not come gives null or false after the timeout. The destructor ends a process that is still
 * running.
 */
#include "tools/driver/program_user.h"

#include <commctrl.h>

#include <cwchar>

std::wstring windowsPath(const std::string& unixPath) {
    std::wstring path = L"Z:";
    // An absolute path is expected, since its leading slash supplies the backslash after the
    // drive: "/tmp/a.wav" gives "Z:\tmp\a.wav".
    for (char c : unixPath) path += c == '/' ? L'\\' : wchar_t(c);
    return path;
}

void settle(DWORD ms) { Sleep(ms); }

ProgramUser::~ProgramUser() {
    if (process.hProcess) {
        // The zero timeout only asks whether the process still runs. TerminateProcess returns
        // before the process is gone, hence the bounded wait ahead of closing the handles.
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 5000);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
}

// The environment block of this process with the given variables set.
static std::vector<wchar_t> environmentWith(const std::vector<std::wstring>& changes) {
    std::vector<std::wstring> variables;
    wchar_t* block = GetEnvironmentStringsW();
    for (wchar_t* p = block; *p; p += std::wcslen(p) + 1) {
        std::wstring variable = p;
        bool replaced = false;
        for (const std::wstring& change : changes) {
            // The name keeps its '=' so that a change to PATH replaces PATH but not PATHEXT; the
            // comparison ignores case, as Windows does for variable names. Every change must hold
            // an '=', because an empty name would match all variables.
            std::wstring name = change.substr(0, change.find(L'=') + 1);
            if (_wcsnicmp(variable.c_str(), name.c_str(), name.size()) == 0) replaced = true;
        }
        if (!replaced) variables.push_back(variable);
    }
    FreeEnvironmentStringsW(block);
    for (const std::wstring& change : changes) variables.push_back(change);
    std::vector<wchar_t> out;
    for (const std::wstring& v : variables) {
        out.insert(out.end(), v.begin(), v.end());
        out.push_back(0);
    }
    out.push_back(0);
    return out;
}

// Carries the search terms into matchWindow and the result back out. A null caption accepts any
// title; a null owner asks for the main window.
struct WindowSearch {
    DWORD processId;
    HWND owner;
    const wchar_t* caption;
    HWND found;
};

static BOOL CALLBACK matchWindow(HWND window, LPARAM parameter) {
    WindowSearch& search = *reinterpret_cast<WindowSearch*>(parameter);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != search.processId || !IsWindowVisible(window)) return TRUE;
    wchar_t className[64] = {}, text[256] = {};
    GetClassNameW(window, className, 64);
    GetWindowTextW(window, text, 256);
    if (std::wcscmp(className, L"#32770") != 0) return TRUE;
    if (search.caption && std::wcscmp(text, search.caption) != 0) return TRUE;
    HWND owner = GetWindow(window, GW_OWNER);
    // Without a given owner the window must be unowned and have a menu bar, which keeps an unowned
    // message box with the same caption from being taken for the main window.
    bool wanted = search.owner ? owner == search.owner : (owner == nullptr && GetMenu(window) != nullptr);
    if (!wanted) return TRUE;
    search.found = window;
    return FALSE;
}

static HWND findWindow(DWORD processId, HWND owner, const wchar_t* caption, DWORD timeoutMs) {
    HWND found = nullptr;
    waitFor(
        [&] {
            WindowSearch search = {processId, owner, caption, nullptr};
            EnumWindows(matchWindow, LPARAM(&search));
            found = search.found;
            return found != nullptr;
        },
        timeoutMs, 20);
    return found;
}

bool ProgramUser::start(const std::wstring& exe, const std::vector<std::wstring>& environment) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    std::wstring commandLine = L"\"" + exe + L"\"";
    std::vector<wchar_t> block = environmentWith(environment);
    // Under Wine a start now and then fails at once while other test programs
    // start theirs; it is tried again before the test gives up.
    for (int attempt = 1;; ++attempt) {
        // CreateProcessW may write to the command line, so it gets a modifiable buffer. The flag
        // is needed because the block holds wide characters.
        if (CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                           block.data(), nullptr, &startup, &process))
            break;
        startError = GetLastError();
        if (attempt == 3) return false;
        Sleep(1000);
    }
    mainWindow = findWindow(process.dwProcessId, nullptr, L"zerbafon", 20000);
    // The panels are ready once the dialog has initialised and been shown.
    if (mainWindow) settle(300);
    return mainWindow != nullptr;
}

void ProgramUser::command(WPARAM id) const { PostMessageW(mainWindow, WM_COMMAND, id, 0); }

void ProgramUser::post(UINT message, WPARAM wParam, LPARAM lParam) const {
    PostMessageW(mainWindow, message, wParam, lParam);
}

HWND ProgramUser::waitForOwnedDialog(const wchar_t* caption, DWORD timeoutMs) const {
    return findWindow(process.dwProcessId, mainWindow, caption, timeoutMs);
}

HWND ProgramUser::waitForDialogOwnedBy(HWND owner, const wchar_t* caption, DWORD timeoutMs) const {
    return findWindow(process.dwProcessId, owner, caption, timeoutMs);
}

bool ProgramUser::waitUntilGone(HWND window, DWORD timeoutMs) const {
    return waitFor([&] { return !IsWindow(window) || !IsWindowVisible(window); }, timeoutMs);
}

bool ProgramUser::load(const std::wstring& path, WPARAM loadCommand) {
    command(loadCommand);
    HWND open = waitForOwnedDialog(L"Open");
    if (!open) return false;
    // SetDlgItemTextW sends its message, so the path is in place before the posted OK is handled.
    SetDlgItemTextW(open, 0x47C, path.c_str());
    // Posted, not sent: a click that opens a box would block a sender until the box closes.
    PostMessageW(open, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // True means the dialog closed, not that the file was accepted: a complaint of the program
    // comes as a message box, for readMessageBox to collect.
    return waitUntilGone(open);
}

bool ProgramUser::loadAndCancel() {
    command(IDM_LOADDTMF);
    HWND open = waitForOwnedDialog(L"Open");
    if (!open) return false;
    PostMessageW(open, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return waitUntilGone(open);
}

bool ProgramUser::readMessageBox(std::wstring& caption, std::wstring& text, DWORD timeoutMs) {
    // Every box of the program carries the dialog's caption; a box with any other caption is not found.
    HWND box = waitForOwnedDialog(L"zerbafon", timeoutMs);
    if (!box) return false;
    wchar_t buffer[512] = {};
    GetWindowTextW(box, buffer, 512);
    caption = buffer;
    // Cleared so that a failed read below gives an empty text, not the caption again.
    buffer[0] = 0;
    GetDlgItemTextW(box, 0xFFFF, buffer, 512);
    text = buffer;
    PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    return waitUntilGone(box);
}

int ProgramUser::progressPosition() const {
    return int(SendMessageW(GetDlgItem(mainWindow, IDC_PROGRESS), PBM_GETPOS, 0, 0));
}

int ProgramUser::progressRange() const {
    return int(SendMessageW(GetDlgItem(mainWindow, IDC_PROGRESS), PBM_GETRANGE, FALSE, 0));
}

LONG ProgramUser::progressStyle() const { return GetWindowLongW(GetDlgItem(mainWindow, IDC_PROGRESS), GWL_STYLE); }

bool ProgramUser::waitForProgressEnd(DWORD timeoutMs) const {
    return waitFor(
        [&] {
            int range = progressRange();
            // A progress bar starts with a range of 0 to 100, so a larger one shows that the
            // program has set its own. A bar still at the default is not taken for a finished
            // file, even when full.
            return range > 100 && progressPosition() >= range;
        },
        timeoutMs, 20);
}

RECT ProgramUser::rect(int id) const {
    RECT r = {};
    GetWindowRect(id ? GetDlgItem(mainWindow, id) : mainWindow, &r);
    return r;
}

Pixels ProgramUser::capture(int id) const {
    RECT r = rect(id);
    Pixels pixels;
    pixels.width = r.right - r.left;
    pixels.height = r.bottom - r.top;
    if (pixels.width <= 0 || pixels.height <= 0) return Pixels();
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pixels.width;
    // A negative height makes the rows run from top to bottom, so values[0] is the top left pixel.
    // At 32 bits a pixel the rows have no padding and can be copied out in one piece.
    info.bmiHeader.biHeight = -pixels.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    uint32_t* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, pixels.width, pixels.height, screen, r.left, r.top, SRCCOPY);
    // GDI may batch its drawing; the flush makes sure the copy has reached the bitmap before its
    // memory is read directly.
    GdiFlush();
    pixels.values.assign(bits, bits + size_t(pixels.width) * pixels.height);
    for (uint32_t& p : pixels.values) p &= 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

void ProgramUser::repaint(int id) const {
    RedrawWindow(GetDlgItem(mainWindow, id), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// The dialog has no minimise box, but the system commands still act on it.
bool ProgramUser::minimiseAndRestore(DWORD timeoutMs) const {
    PostMessageW(mainWindow, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    // Restoring waits for the minimised state, as otherwise the second wait could succeed on a
    // window that had not been minimised yet.
    if (!waitFor([&] { return IsIconic(mainWindow) != FALSE; }, timeoutMs)) return false;
    PostMessageW(mainWindow, WM_SYSCOMMAND, SC_RESTORE, 0);
    return waitFor([&] { return !IsIconic(mainWindow); }, timeoutMs);
}

bool ProgramUser::screenshot(const std::string& path) const { return writeBmp(path, capture(0)); }

bool ProgramUser::waitForExit(DWORD& exitCode, DWORD timeoutMs) {
    if (WaitForSingleObject(process.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
    // Read only after the process has ended, since a running one reports STILL_ACTIVE; after a
    // timeout exitCode keeps its old value.
    return GetExitCodeProcess(process.hProcess, &exitCode) != FALSE;
}
