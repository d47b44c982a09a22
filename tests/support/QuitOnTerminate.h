#pragma once

// Lets a window check's program end normally when the check stops it with
// SIGTERM: the main event loop (and any dialog's) returns, main's objects
// are destroyed and the exit handlers run, the leak check among them, so
// the check can hold the program to status 0.

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <unistd.h>

inline void quitOnTerminate()
{
    // The handler may only write to a pipe; the event loop reads it.
    static int pipeEnds[2] = {-1, -1};
    if (pipeEnds[0] >= 0 || ::pipe(pipeEnds) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = [](int) {
        const char byte = 1;
        const ssize_t written = ::write(pipeEnds[1], &byte, 1);
        (void)written;
    };
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    auto* notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] { QCoreApplication::exit(0); });
}
