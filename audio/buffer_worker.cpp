/*
 * Moves returned wave headers from a notification callback to a worker thread through a two-slot
 * ring and an auto-reset event. record() fills a slot and signals; serve() wakes and gives the
 * handler what take() yields. finish() joins the thread and leaves the event open, since record()
 * may still signal it until release().
 */
#include "audio/buffer_worker.h"

#include <cstring>
#include <new>

bool BufferWorker::create(Handler h, void* s) {
    handler = h;
    source = s;
    quitting = false;
    recorded = 0;
    taken = 0;
    wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (wake == nullptr) return false;
    thread = CreateThread(nullptr, 0, threadMain, this, CREATE_SUSPENDED, nullptr);
    if (thread == nullptr) {
        release();
        return false;
    }
    return true;
}

void BufferWorker::run() { ResumeThread(thread); }

void BufferWorker::record(WAVEHDR* header) {
    uint32_t n = recorded.load(std::memory_order_relaxed);
    // The slot is filled before the release store publishes the new count, so a take() that sees
    // the count also sees the pointer. Counts keep growing and pick a slot by remainder: count 3
    // uses slot 1.
    slots[n % SLOTS] = header;
    recorded.store(n + 1, std::memory_order_release);
    SetEvent(wake);
}

void BufferWorker::finish() {
    if (thread == nullptr) return;
    quitting = true;
    SetEvent(wake);
    ResumeThread(thread);  // a thread that never ran still has to end
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    thread = nullptr;
}

bool BufferWorker::take(WAVEHDR*& header) {
    uint32_t t = taken.load(std::memory_order_relaxed);
    if (t == recorded.load(std::memory_order_acquire)) return false;
    header = slots[t % SLOTS];
    taken.store(t + 1, std::memory_order_relaxed);
    return true;
}

void BufferWorker::release() {
    if (wake != nullptr) CloseHandle(wake);
    wake = nullptr;
}

DWORD WINAPI BufferWorker::threadMain(void* worker) {
    static_cast<BufferWorker*>(worker)->serve();
    return 0;
}

void BufferWorker::serve() {
    // Two record() calls can merge into one wake-up, so the inner loop drains the ring instead of
    // taking one header per signal.
    while (WaitForSingleObject(wake, INFINITE) == WAIT_OBJECT_0) {
        WAVEHDR* header;
        while (!quitting && take(header)) handler(source, *header);
        if (quitting) return;
    }
}

bool allocateBuffers(WAVEHDR (&headers)[2], uint32_t size) {
    std::memset(headers, 0, sizeof headers);
    for (WAVEHDR& header : headers) {
        header.lpData = new (std::nothrow) char[size];
        header.dwBufferLength = size;
    }
    if (headers[0].lpData != nullptr && headers[1].lpData != nullptr) return true;
    releaseBuffers(headers);
    return false;
}

void releaseBuffers(WAVEHDR (&headers)[2]) {
    for (WAVEHDR& header : headers) {
        delete[] header.lpData;
        header.lpData = nullptr;
    }
}
