#pragma once

#include <QWidget>

// FOR TESTS ONLY. A placeholder main window for runs of the program by the
// test suite, chosen with the environment variable LUMETRA_TEST_WINDOW;
// the real filter window replaces it through setWindowOpener(). Modes:
//   hold    a hidden window that keeps the instance running; every change
//           of the media library is printed as "lumetra: library holds N
//           images" on stderr
//   cancel  a window that reports its close 100 ms after it opened, while
//           still visible, and hides itself 30 ms later (closed without OK)
//   accept  the same, closed with OK
// At quit the recorded exit path is printed as "lumetra: exit path ...".
class TestWindow : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int cancelResult MEMBER cancelResult)
public:
    // Installs the placeholder opener when LUMETRA_TEST_WINDOW names a mode.
    static void installFromEnvironment();

    int cancelResult = 1;

signals:
    void mainWindowClosed();
};
