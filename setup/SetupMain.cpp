#include "setup/engine/HeadlessSetup.h"
#include "setup/engine/SetupStrings.h"
#include "setup/engine/SystemUtilities.h"
#include "setup/wizard/InstallerWindow.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // Headless runs must not need a display.
    bool headless = false;
    for (int i = 1; i < argc; ++i)
        headless = headless || QByteArray(argv[i]) == "install" || QByteArray(argv[i]) == "uninstall" ||
                   QByteArray(argv[i]) == "--help";
    if (headless) {
        QCoreApplication app(argc, argv);
        SetupStrings::SelectLanguage(SetupStrings::UiLanguage());
        if (app.arguments().contains(QStringLiteral("--help"))) {
            std::fputs(qUtf8Printable(SetupUsage()), stdout);
            return 0;
        }
        HeadlessOptions options;
        QString error;
        if (!ParseSetupArguments(app.arguments(), &options, &error)) {
            std::fprintf(stderr, "lumetra-setup: %s\n%s", qUtf8Printable(error), qUtf8Printable(SetupUsage()));
            return 2;
        }
        return RunHeadless(options);
    }
    if (!SystemUtilities::HasDisplay()) {
        // Over ssh, say how to install instead of letting the toolkit abort.
        QCoreApplication app(argc, argv);
        SetupStrings::SelectLanguage(SetupStrings::UiLanguage());
        std::fprintf(stderr, "lumetra-setup: %s\n%s", qUtf8Printable(LoadResString(IdsWizardNeedsDisplay)),
                     qUtf8Printable(SetupUsage()));
        return 2;
    }
    QApplication app(argc, argv);
    SetupStrings::SelectLanguage(SetupStrings::UiLanguage());
    SetupStrings::InstallQtTranslation(app);
    HeadlessOptions options;
    QString error;
    if (!ParseSetupArguments(app.arguments(), &options, &error)) {
        std::fprintf(stderr, "lumetra-setup: %s\n%s", qUtf8Printable(error), qUtf8Printable(SetupUsage()));
        return 2;
    }
    InstallerWindow window(options);
    window.show();
    app.exec();
    return 0;
}
