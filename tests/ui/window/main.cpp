#include "WindowFixture.h"

#include "params/IGeneralFilter.h"

#include <QSettings>
#include <QTemporaryDir>

// The window reads the host kind, the main window and its preferences
// through the program's application object, so the tests run under one of
// their own; the preferences and user folder live in a folder of the run.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path() + "/config");
    WindowTestApplication app(argc, argv);
    IGeneralFilter* filter = createGeneralFilter(0);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    app.window.reset();
    destroyGeneralFilter(filter);
    return result;
}
