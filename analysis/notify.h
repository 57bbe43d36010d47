#pragma once
// The one seam between the pipeline and whatever carries its messages.
//
// In the Windows program postNotification is PostMessageW to the main window
// (delivery/post_notification.cpp). Native programs and the analysis tests link
// the in-process queue (notification_queue.h) instead: same order per sender,
// same ownership, and a post can fail there too.
#include <cstdint>

// Returns false when the message could not be posted; the caller then still
// owns whatever lParam points to and must release it.
bool postNotification(unsigned message, uintptr_t wParam, intptr_t lParam);
