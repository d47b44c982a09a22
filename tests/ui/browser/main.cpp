#include "BrowserTestWindow.h"

#include "params/IGeneralFilter.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The browser reads the host kind, the pixel ratio and the main window from
// the program's application object, so the tests run under one of their
// own. Preferences go to a folder of the run, never the user's.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path() + "/config");
    TestApplication app(argc, argv);
    // The parameters are registered as in the program, so sets are
    // completed with every registered default.
    IGeneralFilter* filter = createGeneralFilter(0);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    destroyGeneralFilter(filter);
    return result;
}
