#pragma once

// Waiting in a test for what a timer, an animation or a queued call of the
// program brings about: the event loop runs until it has happened, however
// long a loaded machine takes, and ctest's timeout catches what never comes.
// A fixed wait raced those timers.

#include <QCoreApplication>
#include <QTest>

#include <functional>

inline void waitUntil(const std::function<bool()>& done)
{
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QTest::qSleep(1);
    }
}
