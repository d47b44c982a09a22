// The aperture shape selector in a small window that opens its shape
// dialog at once, for the check on screen: prints "ready" with the dialog's
// geometry and one line per signal the selector sends.
#include "params/FourCharCode.h"
#include "params/LumetraFilter.h"
#include "ui/aperture/KernelControl.h"
#include "tests/support/QuitOnTerminate.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    quitOnTerminate();
    LumetraFilter::registerProductTable();
    KernelControl selector(fourCharCode("BKas"), QString(),
                           "Shape of the aperture opening. This shape will be most noticeable in the highlights.",
                           QSize(60, 60), nullptr);
    QObject::connect(&selector, &ParameterControl::ValueChanged, [](int key, QVariant v) {
        std::printf("ValueChanged %s %s\n", qPrintable(fourCharCodeText(key)), qPrintable(v.toString()));
        std::fflush(stdout);
    });
    QObject::connect(&selector, &BaseImageSelector::AddUndoStep, [] {
        std::printf("AddUndoStep\n");
        std::fflush(stdout);
    });
    selector.SetValueWithKey(fourCharCode("BKas"), "Internal&Heart");
    selector.move(10, 10);
    selector.show();
    QTimer::singleShot(300, [&selector] {
        QTimer::singleShot(400, [&selector] {
            QDialog* dialog = selector.shapesDialog();
            auto* list = dialog->findChild<QListWidget*>("BaseImageSelector");
            // Where the sixth shape ("6 Blades") is on screen.
            const QRect r = list->visualItemRect(list->item(5));
            const QPoint centre = list->viewport()->mapToGlobal(r.center());
            std::printf("ready %d %d\n", centre.x(), centre.y());
            std::fflush(stdout);
        });
        selector.previewButton()->click();
        std::printf("dialog closed\n");
        std::fflush(stdout);
    });
    return app.exec();
}
