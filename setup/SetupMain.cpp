#include "setup/engine/HeadlessSetup.h"
#include "setup/engine/SetupStrings.h"
#include "setup/engine/SystemUtilities.h"
#include "setup/wizard/InstallerWindow.h"

#include <QApplication>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QStringList given;
    for (int i = 0; i < argc; ++i)
        given.append(QString::fromLocal8Bit(argv[i]));
    // The arguments come first: a wrong one, --help and the headless
    // commands need no display. Without a command the wizard opens, which
    // needs a display that answers (the toolkit aborts otherwise).
    HeadlessOptions wanted;
    wanted.payload = QStringLiteral("-"); // the default is the application's folder, and there is no application yet
    QString error;
    const QStringList own = SystemUtilities::WithoutToolkitOptions(given);
    const bool wizard = !own.contains(QStringLiteral("--help")) && ParseSetupArguments(own, &wanted, &error) &&
                        wanted.command.isEmpty();
    const bool windows = wizard && SystemUtilities::HasDisplay(given);
    std::unique_ptr<QCoreApplication> app;
    if (windows)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    SetupStrings::SelectLanguage(SetupStrings::UiLanguage());
    const QStringList arguments = SystemUtilities::WithoutToolkitOptions(app->arguments());
    if (arguments.contains(QStringLiteral("--help"))) {
        std::fputs(qUtf8Printable(SetupUsage()), stdout);
        return 0;
    }
    HeadlessOptions options;
    if (!ParseSetupArguments(arguments, &options, &error)) {
        std::fprintf(stderr, "lumetra-setup: %s\n%s", qUtf8Printable(error), qUtf8Printable(SetupUsage()));
        return 2;
    }
    if (!options.command.isEmpty())
        return RunHeadless(options);
    if (!windows) {
        // Over ssh, say how to install instead of letting the toolkit abort.
        // The command carries the options this run was given.
        QString command = ShellQuoted(QCoreApplication::applicationFilePath());
        for (const QString& argument : arguments.mid(1))
            command += QLatin1Char(' ') + ShellQuoted(argument);
        command += QStringLiteral(" install");
        std::fprintf(stderr, "lumetra-setup: %s\n%s", qUtf8Printable(LoadResString(IdsWizardNeedsDisplay).arg(command)),
                     qUtf8Printable(SetupUsage()));
        return 2;
    }
    SetupStrings::InstallQtTranslation(*app);
    InstallerWindow window(options);
    window.show();
    app->exec();
    return 0;
}
