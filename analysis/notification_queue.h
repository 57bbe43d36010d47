#pragma once
// In-process stand-in for the window's message queue, for programs without one.
#include <cstddef>
#include <cstdint>
#include <deque>

struct Notification {
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
};

class NotificationQueue {
public:
    // Like the platform's queue, this one has a limit; a post beyond it fails.
    static const size_t DEFAULT_CAPACITY = 10000;

    bool post(const Notification& notification);
    // Takes the oldest message; false when the queue is empty.
    bool take(Notification& notification);
    size_t size() const { return pending.size(); }
    void setCapacity(size_t messages) { capacity = messages; }

private:
    std::deque<Notification> pending;
    size_t capacity = DEFAULT_CAPACITY;
};

extern NotificationQueue notificationQueue;
