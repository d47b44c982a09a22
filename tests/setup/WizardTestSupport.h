#pragma once

// Helpers shared by the wizard's widget tests and its screenshot program.

#include "SetupTestSupport.h"

#include "setup/engine/RegistryStore.h"
#include "setup/engine/SetupContext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

// The application of the setup_tests program, made on first use.
inline QApplication& setupTestsApp()
{
    static int argc = 1;
    static char name[] = "setup_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

inline void click(QAbstractButton* button)
{
    ASSERT_TRUE(button->isEnabled()) << qPrintable(button->text());
    // On the box itself: a check box stretched across its page takes clicks
    // only on its indicator and its text.
    if (qobject_cast<QCheckBox*>(button))
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    else
        QTest::mouseClick(button, Qt::LeftButton);
}

// A process whose program file carries the installed program's name, as
// the running-host check looks for it; stopped when the test ends.
struct RunningProgram
{
    explicit RunningProgram(const SetupSandbox& s)
    {
        // A name of its own: the test looks for it among every process of
        // the machine, where other tests run theirs.
        path = s.dir.path() + QStringLiteral("/lumetra-") + QFileInfo(s.dir.path()).fileName();
        QFile::copy(QStringLiteral("/bin/sleep"), path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        RegistryStore(s.env()).write(RegistryRoot::Machine, SetupContext().productKey, QStringLiteral("ServerPath"),
                                     path);
    }
    ~RunningProgram() { stop(); }
    void start()
    {
        process.start(path, {QStringLiteral("60")});
        process.waitForStarted();
    }
    void stop()
    {
        process.kill();
        process.waitForFinished();
    }
    QString path;
    QProcess process;
};
