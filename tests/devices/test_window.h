#pragma once
// A window of the test program's own that stands in for the main dialog: it
// receives the sources' notifications, records them in order, releases every
// block (its owner once posted) and, like the dialog, closes the player on a
// block of count 0.
#include <windows.h>

#include <cstdint>
#include <vector>

struct Received {
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
    std::vector<int8_t> samples;  // a copy of the block
    bool playerWasPlaying;        // at the moment the message arrived
    DWORD time;                   // GetTickCount at arrival
};

class TestWindow {
public:
    // Creates the message-only window and makes it the notifications' target.
    bool create();
    // Stops both sources, releases what is still queued, destroys the window.
    void destroy();

    // Dispatches messages until done() holds or timeoutMs have passed; returns done().
    template <class Done>
    bool pumpUntil(Done done, DWORD timeoutMs) {
        DWORD start = GetTickCount();
        for (;;) {
            dispatchPending();
            if (done()) return true;
            DWORD spent = GetTickCount() - start;
            if (spent >= timeoutMs) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - spent, QS_ALLINPUT);
        }
    }
    void pumpFor(DWORD ms) {
        pumpUntil([] { return false; }, ms);
    }
    void dispatchPending();

    // The WM_SAMPLEBLOCK records only, in order.
    std::vector<Received> blocks() const;
    // Sum of the sample counts of the WM_SAMPLEBLOCKs received so far.
    uint64_t sampleTotal() const;
    size_t countOf(unsigned message) const;
    // Index of the first count-0 WM_SAMPLEBLOCK, or -1.
    int firstEnd() const;

    std::vector<Received> received;

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void receive(UINT message, WPARAM wParam, LPARAM lParam);

    HWND handle = nullptr;
};

// How many threads this process runs now.
size_t threadCount();
