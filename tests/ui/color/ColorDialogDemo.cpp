// The colour dialog in both of its forms side by side, for the check on
// screen: as the standalone program shows it (hue, saturation, brightness,
// red, green, blue and the hexadecimal field) and as the plug-in shows it
// in a CMYK document (with the four ink fields). Prints "ready" with the
// screen rectangle of each dialog, the plain one first.
#include "ui/color/VxColorDialog.h"
#include "tests/support/QuitOnTerminate.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    // The dialog reads its dominant component from the preferences: a
    // store of the run's own.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QApplication app(argc, argv);
    quitOnTerminate();

    const VxColor colour(204, 120, 60);
    VxColorDialog plain(colour, nullptr, false);
    VxColorDialog inks(colour, nullptr, true);
    plain.move(20, 20);
    plain.show();
    inks.move(20, 20 + plain.frameGeometry().height() + 40);
    inks.show();
    QTimer::singleShot(500, [&] {
        const QRect a = plain.frameGeometry();
        const QRect b = inks.frameGeometry();
        std::printf("ready %d %d %d %d %d %d %d %d\n", a.x(), a.y(), a.width(), a.height(), b.x(), b.y(), b.width(),
                    b.height());
        std::fflush(stdout);
    });
    return app.exec();
}
