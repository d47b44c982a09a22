#pragma once

#include <QTimer>

// Runs `slot` of `owner` once, `intervalMs` from now, through a single-shot
// timer made on first use and owned by `owner`; a call while it waits starts
// the wait again. For work that must wait until the event loop has moved on,
// such as a close that has to follow the window's own close handling.
template <typename Owner, typename Slot>
void retryLater(QTimer*& timer, Owner* owner, int intervalMs, Slot slot)
{
    if (!timer) {
        timer = new QTimer(owner);
        timer->setSingleShot(true);
        timer->setInterval(intervalMs);
        QObject::connect(timer, &QTimer::timeout, owner, slot);
    }
    timer->start();
}
