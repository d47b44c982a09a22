// Not a test: the preferences dialog and the about box with the program's
// style sheet, for a look under Xvfb (tests/ui/product/screenshot-dialogs.sh).
#include "app/shell/AboutBox.h"
#include "app/shell/ApplicationStyle.h"
#include "ui/product/PreferencesDialog.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quarrow"));
    QApplication::setApplicationName(QStringLiteral("Lumetra 6"));
    ApplicationStyle::loadPalette();
    app.setStyleSheet(ApplicationStyle::buildStyleSheet());
    PreferencesDialog preferences;
    preferences.move(10, 10);
    preferences.show();
    AboutBox about;
    about.move(preferences.frameGeometry().right() + 20, 10);
    about.show();
    QTimer::singleShot(argc > 1 ? QString(argv[1]).toInt() : 8000, &app, &QApplication::quit);
    return app.exec();
}
