/*
 * Carries postNotification's messages through one in-process first-in, first-out queue.
 */
#include "analysis/notification_queue.h"

#include "analysis/notify.h"

NotificationQueue notificationQueue;

bool NotificationQueue::post(const Notification& notification) {
    // With capacity 2, a third post returns false and queues nothing.
    if (pending.size() >= capacity) return false;
    pending.push_back(notification);
    return true;
}

// On an empty queue the caller's notification is left unchanged.
bool NotificationQueue::take(Notification& notification) {
    if (pending.empty()) return false;
    notification = pending.front();
    pending.pop_front();
    return true;
}

bool postNotification(unsigned message, uintptr_t wParam, intptr_t lParam) {
    return notificationQueue.post(Notification{message, wParam, lParam});
}
