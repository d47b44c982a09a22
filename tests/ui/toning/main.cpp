#include "base/qt/VxThreadPool.h"
#include "params/LumetraFilter.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Widgets need an application object; preferences go to a folder of the
// run's own, never the user's.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Quarrow");
    QCoreApplication::setApplicationName("Lumetra 6 Tests");
    LumetraFilter::registerProductTable();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // As the program does at quit: the gradient workers' threads end, and
    // with them the workers the controls released.
    VxThreadPool::instance()->shutdown();
    return result;
}
