#include "app/shell/CommandLine.h"
#include "app/shell/StandaloneHostApplication.h"

#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv)
{
    // A run without interface must work where there is no display: choose
    // the offscreen platform unless the user chose one.
    if (argumentsRequestNoUI(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    try {
        StandaloneHostApplication app(argc, argv);
        app.exec();
        return app.exitCode();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lumetra: %s\n", e.what());
        return -1;
    } catch (...) {
        std::fprintf(stderr, "lumetra: unexpected failure\n");
        return -1;
    }
}
