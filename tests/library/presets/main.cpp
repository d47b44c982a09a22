#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The manifest check reports back through queued calls, so the tests need
// an application object. Preferences go to a folder of the run's own.
int main(int argc, char** argv)
{
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Quarrow");
    QCoreApplication::setApplicationName("Lumetra 6 Tests");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
