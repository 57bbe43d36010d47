/*
 * Runs a message-only window on the test's own thread and logs the stream messages that reach it.
 * The window procedure finds its object through the file-level pointer current, receive() appends
 * to the received list, and the query methods later scan that list. Posted messages get there only
 * while the test pumps, so a wait has to go through pumpUntil() or pumpFor().
 */
#include "tests/devices/test_window.h"

#include <tlhelp32.h>

#include "analysis/messages.h"
#include "audio/wave_player.h"
#include "audio/wave_recorder.h"
#include "delivery/window_handle.h"

namespace {
// A static window procedure gets no object pointer, so it looks here; this allows one live
// TestWindow at a time.
TestWindow* current = nullptr;
const wchar_t CLASS_NAME[] = L"zerbafon device test";
}

bool TestWindow::create() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = CLASS_NAME;
    RegisterClassW(&windowClass);  // fails harmlessly when already registered
    handle = CreateWindowExW(0, CLASS_NAME, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
    current = this;
    windowHandle = handle;
    return handle != nullptr;
}

void TestWindow::destroy() {
    waveRecorder.stop();
    wavePlayer.close();
    // Blocks already queued must still pass through receive(), which releases them; DestroyWindow
    // would drop the messages and leave the blocks allocated.
    pumpFor(50);
    DestroyWindow(handle);
    // Anything still posted to the window is gone with it; nothing is posted after the sources stopped.
    handle = nullptr;
    windowHandle = nullptr;
    current = nullptr;
}

void TestWindow::dispatchPending() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

LRESULT CALLBACK TestWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message == WM_STREAMSTART || message == WM_SAMPLEBLOCK) && current != nullptr) {
        current->receive(message, wParam, lParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void TestWindow::receive(UINT message, WPARAM wParam, LPARAM lParam) {
    Received r{message, wParam, lParam, {}, wavePlayer.isPlaying(), GetTickCount()};
    if (message == WM_SAMPLEBLOCK) {
        int8_t* block = reinterpret_cast<int8_t*>(lParam);
        // wParam is the block's sample count. The copy comes before the release, since the block
        // is no longer ours to read afterwards.
        r.samples.assign(block, block + wParam);
        releaseSampleBlock(block);
    }
    received.push_back(r);
    // The record was filled in before this close, so playerWasPlaying shows the state before the
    // end block took effect.
    if (message == WM_SAMPLEBLOCK && wParam == 0) wavePlayer.close();
}

std::vector<Received> TestWindow::blocks() const {
    std::vector<Received> out;
    for (const Received& r : received)
        if (r.message == WM_SAMPLEBLOCK) out.push_back(r);
    return out;
}

uint64_t TestWindow::sampleTotal() const {
    uint64_t total = 0;
    for (const Received& r : received)
        if (r.message == WM_SAMPLEBLOCK) total += r.wParam;
    return total;
}

size_t TestWindow::countOf(unsigned message) const {
    size_t n = 0;
    for (const Received& r : received) n += r.message == message;
    return n;
}

int TestWindow::firstEnd() const {
    for (size_t i = 0; i < received.size(); ++i)
        if (received[i].message == WM_SAMPLEBLOCK && received[i].wParam == 0) return int(i);
    return -1;
}

size_t threadCount() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {};
    // Thread32First fails unless dwSize is set beforehand.
    entry.dwSize = sizeof entry;
    size_t n = 0;
    // The snapshot holds the threads of every process, so each entry is matched by its owner.
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        n += entry.th32OwnerProcessID == GetCurrentProcessId();
    CloseHandle(snapshot);
    return n;
}
