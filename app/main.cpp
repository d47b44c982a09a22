#include "app/shell/CommandLine.h"
#include "app/shell/Preferences.h"
#include "app/shell/RenderPreferenceReader.h"
#include "app/shell/BaseGraphicsApplication.h"
#include "app/shell/StandaloneHostApplication.h"

#include "base/qt/AssertionManager.h"
#include "base/qt/AtomicFileReplacer.h"
#include "base/qt/FileNameCodec.h"
#include "library/exchange/InterfaceFont.h"
#include "ui/window/FilterWindow.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// main's texts, in the context its translators know them by.
const char* const kRuntimeError =
    QT_TRANSLATE_NOOP("QObject", "A general error occurred at runtime. Please try again.");
const char* const kOutOfMemory =
    QT_TRANSLATE_NOOP("QObject", "Application ran out of memory. Please reduce the size of your image or install more "
                                 "memory. If you are using a 32-bit OS, upgrade to a 64-bit OS.");
const char* const kStartError = QT_TRANSLATE_NOOP(
    "QObject", "A general error occurred while starting the application.  Reinstalling may fix the problem.");

void printFatal(const QString& message, const char* detail)
{
    std::fprintf(stderr, "lumetra: %s%s%s\n", qPrintable(message), detail ? " " : "", detail ? detail : "");
}

// The application object is gone when this runs: a plain application of
// its own carries the box (captioned with the maker's name), so the user
// learns why the program did not start; stderr always hears of it.
int reportFatal(int& argc, char** argv, const char* text, const char* detail, bool showUI)
{
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (!showUI || !display || QCoreApplication::instance()) {
        printFatal(QCoreApplication::translate("QObject", text), detail);
        return -1;
    }
    // A display that does not answer must not turn the exit code into an
    // abort: without a platform of the user's choice, fall back to one
    // that always starts, and show no box there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland;offscreen");
    QApplication boxApp(argc, argv);
    QTranslator translator;
    if (translator.load(QLocale(), BaseGraphicsApplication::applicationName(), QStringLiteral("_"),
                        BaseGraphicsApplication::translationsFolder()))
        boxApp.installTranslator(&translator);
    const QString message = QCoreApplication::translate("QObject", text);
    printFatal(message, detail);
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return -1;
    QMessageBox box(QMessageBox::Critical, BaseGraphicsApplication::organizationName(), message, QMessageBox::Ok);
    box.exec();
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
    // Before anything turns an argument or a file name into text.
    FileNameCodec::install();
    // A write past the file-size limit (ulimit -f) fails with "File too
    // large" and is reported; the signal would end the program instead.
    AtomicFileReplacer::ignoreFileSizeSignal();
    // Qt reads only the arguments before "--"; the paths after it go to our
    // parser alone.
    int qtArgc = optionsEnd(argc, argv);
    std::vector<char*> qtArgv(argv, argv + qtArgc);
    qtArgv.push_back(nullptr);
    QStringList paths;
    for (int i = qtArgc + 1; i < argc; ++i)
        paths.append(QString::fromLocal8Bit(argv[i]));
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
        StandaloneHostApplication app(qtArgc, qtArgv.data(), paths);

        const int group = Preferences::fontSizeGroup();
        if (group >= 0)
            InterfaceFont::setFontSizeGroup(group);
        QApplication::setFont(InterfaceFont::font(4));
        if (!noUI)
            app.initApplicationStyle();

        app.exec();
        return app.exitCode();
    } catch (const std::runtime_error& e) {
        return reportFatal(qtArgc, qtArgv.data(), kRuntimeError, e.what(), !noUI);
    } catch (const std::bad_alloc&) {
        return reportFatal(qtArgc, qtArgv.data(), kOutOfMemory, nullptr, !noUI);
    } catch (...) {
        return reportFatal(qtArgc, qtArgv.data(), kStartError, nullptr, !noUI);
    }
}
