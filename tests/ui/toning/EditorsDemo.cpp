// The tone-curve editor, the split-toning control and the lens-blur
// regions over a photograph in one window, for the check on screen. Prints
// "ready" with the screen position of the first ink handle and the bar's
// ramp, then one line per signal the split-toning control sends.
#include "params/FourCharCode.h"
#include "params/LumetraFilter.h"
#include "ui/curves/ToneCurveControl.h"
#include "ui/regions/InPreviewRegionsControl.h"
#include "ui/toning/SplitToning.h"
#include "tests/support/QuitOnTerminate.h"

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// A stand-in photograph: a sky-to-ground gradient with a few shapes.
QPixmap scene(int w, int h)
{
    QPixmap pixmap(w, h);
    QPainter p(&pixmap);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(90, 140, 200));
    sky.setColorAt(0.6, QColor(230, 220, 200));
    sky.setColorAt(1, QColor(60, 80, 40));
    // Covers the whole pixmap, whose contents are undefined until painted.
    p.fillRect(pixmap.rect(), sky);
    p.setBrush(QColor(200, 60, 40));
    // At 600 x 400 the centre is (200, 266) and the radius 60; taking both radii from the width
    // keeps it a circle.
    p.drawEllipse(QPoint(w / 3, h * 2 / 3), w / 10, w / 10);
    p.setBrush(QColor(40, 40, 40));
    p.drawRect(w * 2 / 3, h / 2, w / 6, h / 3);
    return pixmap;
}

void report(const char* what, int key, const QVariant& v)
{
    // Flushed at once, because output to a pipe is otherwise held back in a buffer and a waiting
    // reader would not see the line in time.
    std::printf("%s %s %s\n", what, qPrintable(fourCharCodeText(key)), qPrintable(v.toString()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    quitOnTerminate();
    LumetraFilter::registerProductTable();

    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* panel = new QVBoxLayout;
    row->addLayout(panel);

    auto* curves = new ToneCurveControl(&window, false);
    curves->SetValueWithKey(fourCharCode("CErg"), "RGBCurve: 4 0 0.2 0 0 0 0.05 0.3 0.22 0.7 0.8 1 1");
    curves->SetValueWithKey(fourCharCode("CEre"), "RedCurve: 3 0 0 0 0 0 0 0.5 0.58 1 1");
    panel->addWidget(curves);

    // Created without a parent; adding it to the layout hands it to the window, which deletes it.
    auto* toning = new SplitToning;
    toning->SetValueWithKey(fourCharCode("BW1c"), "RGB: 252 202 0 ");
    toning->SetValueWithKey(fourCharCode("BW2c"), "RGB: 0 0 160 ");
    toning->SetValueWithKey(fourCharCode("BW1s"), 80);
    toning->SetValueWithKey(fourCharCode("BW2s"), 70);
    toning->SetValueWithKey(fourCharCode("BW1p"), 80);
    toning->SetValueWithKey(fourCharCode("BW2p"), 15);
    toning->setFixedWidth(260);
    panel->addWidget(toning);
    // Connected after the starting values are set, so setting them can't add lines to the output.
    QObject::connect(toning, &ParameterControl::ValueChanged,
                     [](int key, QVariant v) { report("ValueChanged", key, v); });
    QObject::connect(toning, &SplitToning::AddUndoStep, [] {
        std::printf("AddUndoStep\n");
        std::fflush(stdout);
    });

    auto* regions = new InPreviewRegionsControl(fourCharCode("BKre"), Qt::white, nullptr, fourCharCode("BKpm"),
                                                fourCharCode("BKpp"), fourCharCode("BKpd"));
    panel->addWidget(regions);
    panel->addStretch(1);

    auto* view = new QGraphicsView;
    auto* graphics = new QGraphicsScene(view);
    view->setScene(graphics);
    QGraphicsPixmapItem* photo = graphics->addPixmap(scene(600, 400));
    // Shows the 600 x 400 picture at 450 x 300, which fits the view's minimum size of 470 x 320.
    // The regions become a child item of the photograph and so are scaled with it.
    photo->setScale(0.75);
    regions->setParentItem(photo);
    regions->SetValueWithKey(fourCharCode("BKre"),
                             "3 0 1 -0.1 0.05 0.12 0.08 0.3 0.4 2 0.1 -0.15 50 0.04 0.4 1 3 0.2 0.2 50 0.05 -0.3 1");
    view->setMinimumSize(470, 320);
    row->addWidget(view);

    window.move(0, 0);
    window.show();
    // The control serves as a widget in the column and as an item in the scene; the qualifier
    // picks the widget's focus.
    regions->QWidget::setFocus();
    // Positions are read only after the event loop has had time to show the window and lay it out;
    // earlier, mapToGlobal could give places that no longer hold.
    QTimer::singleShot(800, [toning] {
        Handles* h = toning->handle(1);
        const QPoint point = h->mapToGlobal(QPoint(h->width() / 2, h->height() / 2));
        const SplitToningBar* bar = toning->gradientBar();
        // The ramp starts 10 pixels inside the bar and ends 10 before its right edge, hence the
        // width less 20. A reader finds position p at rampLeft + p * length / 100: with a bar of
        // 260 the length is 240, and position 50 lies 120 pixels from the ramp's left end.
        const QPoint rampLeft = bar->mapToGlobal(QPoint(10, 0));
        std::printf("ready %d %d %d %d\n", point.x(), point.y(), rampLeft.x(), bar->width() - 20);
        std::fflush(stdout);
    });
    return app.exec();
}
