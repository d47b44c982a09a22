#include "app/shell/CommandLine.h"
#include "app/shell/Preferences.h"
#include "app/shell/RenderPreferenceReader.h"
#include "app/shell/StandaloneHostApplication.h"

#include "base/qt/AssertionManager.h"
#include "library/exchange/InterfaceFont.h"
#include "ui/window/FilterWindow.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>

namespace {

// The application object is gone when this runs: a native box where a
// display exists, and always a line on stderr.
int reportFatal(const char* text, const char* detail, bool showUI)
{
    const QString message = QCoreApplication::translate("QObject", text);
    std::fprintf(stderr, "lumetra: %s%s%s\n", qPrintable(message), detail ? " " : "", detail ? detail : "");
    if (showUI && (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")))
        messageBoxUtf8("Quarrow", message.toUtf8().constData(), nullptr);
    return -1;
}

void stderrAssertionHandler(const char* file, uint32_t line, const char* function, int32_t*)
{
    std::fprintf(stderr, "lumetra: Assertion failed on line %u in file %s (function %s).\n", unsigned(line),
                 file ? file : "", function ? function : "");
}

} // namespace

int main(int argc, char** argv)
{
    // A run without interface must work where there is no display: choose
    // the offscreen platform unless the user chose one.
    const bool noUI = argumentsRequestNoUI(argc, argv);
    if (noUI && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A windowed start opens the filter window.
    installFilterWindow();
    try {
        // Before the application object: its construction may already check.
        // A run without interface has nobody to answer a box.
        AssertionManager::instance()->setHandler(noUI ? AssertionHandler(&stderrAssertionHandler)
                                                      : AssertionHandler(&guiAssertionHandler));
        // Before the application object, which may start a headless batch
        // that installs its own (fixed-seed) reader.
        installRenderPreferenceReader();
        StandaloneHostApplication app(argc, argv);

        const int group = Preferences::fontSizeGroup();
        if (group >= 0)
            InterfaceFont::setFontSizeGroup(group);
        QApplication::setFont(InterfaceFont::font(4));
        if (!noUI)
            app.initApplicationStyle();

        app.exec();
        return app.exitCode();
    } catch (const std::runtime_error& e) {
        return reportFatal("A general error occurred at runtime. Please try again.", e.what(), !noUI);
    } catch (const std::bad_alloc&) {
        return reportFatal("Application ran out of memory. Please reduce the size of your image or install more "
                           "memory. If you are using a 32-bit OS, upgrade to a 64-bit OS.",
                           nullptr, !noUI);
    } catch (...) {
        return reportFatal(
            "A general error occurred while starting the application.  Reinstalling may fix the problem.", nullptr,
            !noUI);
    }
}
