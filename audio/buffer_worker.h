#pragma once
// The thread that does a wave source's buffer work.
//
// WINMM lets a notification function call only a few functions (wave calls made
// from it can deadlock), so the sources' notification functions only record the
// returned header here and wake this thread. The thread hands every header to the
// source's handler in the order the device returned them, which is the order they
// were queued; the handler converts, posts and refills or re-queues.
#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstdint>

class BufferWorker {
public:
    typedef void (*Handler)(void* source, WAVEHDR& header);

    // Makes the wake event and the thread, which waits for run() before it handles
    // anything. False (nothing left behind) when either cannot be made.
    bool create(Handler handler, void* source);
    void run();
    // From the notification function: keeps the header and wakes the thread.
    void record(WAVEHDR* header);
    // Ends the thread once the header in its hands is done; headers recorded but
    // not yet handled stay here for take().
    void finish();
    // The oldest recorded header not yet handled; false when there is none. Only
    // the thread calls it until finish() has returned.
    bool take(WAVEHDR*& header);
    // Closes the wake event; called once the device is closed and can notify no more.
    void release();

private:
    static DWORD WINAPI threadMain(void* worker);
    void serve();

    // Two headers circulate, and one returns only after it was taken and queued
    // again, so at most two are waiting at any time.
    enum { SLOTS = 2 };

    Handler handler = nullptr;
    void* source = nullptr;
    HANDLE thread = nullptr;
    HANDLE wake = nullptr;  // auto-reset
    std::atomic<bool> quitting{false};
    WAVEHDR* slots[SLOTS] = {};
    std::atomic<uint32_t> recorded{0};  // written by the notification function only
    std::atomic<uint32_t> taken{0};     // written by whoever may call take()
};

// Clears both headers and gives each a data block of size bytes, its length set
// to size. False, with nothing allocated, when either allocation fails.
bool allocateBuffers(WAVEHDR (&headers)[2], uint32_t size);
// Releases both data blocks (after the headers have been unprepared).
void releaseBuffers(WAVEHDR (&headers)[2]);
