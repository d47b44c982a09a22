#include <QGuiApplication>

#include "base/qt/VxThreadPool.h"

#include <gtest/gtest.h>

// The direct library renders need an application object for the media
// cache's queued deliveries; the program itself runs as a subprocess.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // As the program does at quit: the media cache's pool threads end.
    VxThreadPool::instance()->shutdown();
    return result;
}
