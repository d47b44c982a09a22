#pragma once

#include <QApplication>
#include <QString>

#include "base/qt/AssertionManager.h"

// The application object of the Qt tests: created once, on the main thread,
// and kept for the whole run. Like the real application it offers the slot
// through which worker threads hand their failed checks to the GUI thread.
class TestApplication : public QApplication
{
    Q_OBJECT
public:
    TestApplication(int& argc, char** argv)
        : QApplication(argc, argv)
    {
    }

    static TestApplication* ensure();

public slots:
    void VxAssertFailed(QString fileName, unsigned int lineNumber, QString function, void* result)
    {
        AssertionManager::reportForwardedFailure(fileName, lineNumber, function, result);
    }
};
