// The test window with the real media cache, for checks under an X server:
// browser_window <image folder> <look.f1s> <status file>
// It imports the folder, shows the browser and reports what happens as
// lines in the status file; an "Apply Look" button on the tool bar sends
// the look's values through the parameter-change path.
#include "BrowserTestWindow.h"

#include "ui/browser/BrowserImageItem.h"
#include "ui/browser/BrowserItem.h"
#include "ui/browser/MainScene.h"
#include "ui/browser/MainView.h"
#include "ui/browser/PreviewItem.h"

#include "library/exchange/Importer.h"
#include "params/IGeneralFilter.h"
#include "params/MediaParams.h"
#include "tests/support/QuitOnTerminate.h"

#include <QBoxLayout>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <cstdio>

namespace {

QFile statusFile;

void report(const QString& line)
{
    statusFile.write(line.toUtf8() + '\n');
    statusFile.flush();
}

QString globalCentre(QWidget* w)
{
    const QPoint c = w->mapToGlobal(w->rect().center());
    return QStringLiteral("%1 %2").arg(c.x()).arg(c.y());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: browser_window <image folder> <look.f1s> <status file>\n");
        return 2;
    }
    QTemporaryDir home;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
    TestApplication app(argc, argv);
    quitOnTerminate();
    IGeneralFilter* filter = createGeneralFilter(0);
    statusFile.setFileName(QString::fromLocal8Bit(argv[3]));
    if (!statusFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "Cannot write %s\n", argv[3]);
        return 2;
    }

    MediaParams look;
    QFile lookFile(QString::fromLocal8Bit(argv[2]));
    if (!lookFile.open(QIODevice::ReadOnly) || !MediaParams::parse(lookFile.readAll(), look)) {
        std::fprintf(stderr, "Cannot read the look %s\n", argv[2]);
        return 2;
    }

    auto window = std::make_shared<BrowserTestWindow>();
    app.window = window;
    window->setWindowTitle(QStringLiteral("Browser Check"));
    MainScene* scene = window->scene();
    MainView* view = window->mainWidget()->view();

    auto* apply = new QToolButton;
    apply->setText(QStringLiteral("Apply Look"));
    static_cast<QBoxLayout*>(window->toolBarWidget->layout())->insertWidget(1, apply);

    QObject::connect(apply, &QToolButton::clicked, [&] {
        // The way a control reports an edit: one value at a time.
        for (int key : look.keys())
            scene->OnUIParameterChanged(key, look.value(key));
        report(QStringLiteral("look-applied"));
    });
    int serial = 0;
    auto reportRender = [&] {
        PreviewItem* p = scene->previewItem();
        if (scene->currentState() != MainScene::Preview || !p)
            return;
        const QRectF onScene = p->mapRectToScene(p->boundingRect());
        const QPoint topLeft = view->mapToGlobal(view->mapFromScene(onScene.topLeft()));
        const QRect previewRect = scene->PreviewRect();
        qreal fitScale;
        QPointF fitPos;
        scene->computeFit(fitScale, fitPos);
        report(QStringLiteral("rendered %1 %2 %3 %4 %5 %6 %7 %8 fit=%9 view=%10x%11 image=%12x%13 button=%14 "
                              "fitnow=%15 path=%16")
                   .arg(++serial)
                   .arg(topLeft.x())
                   .arg(topLeft.y())
                   .arg(onScene.width(), 0, 'f', 3)
                   .arg(onScene.height(), 0, 'f', 3)
                   .arg(p->processedWholePixmap().width())
                   .arg(p->processedWholePixmap().height())
                   .arg(p->scale(), 0, 'f', 6)
                   .arg(scene->isFitMode() ? 1 : 0)
                   .arg(previewRect.width())
                   .arg(previewRect.height())
                   .arg(p->imageSize().width())
                   .arg(p->imageSize().height())
                   .arg(globalCentre(apply).replace(' ', ','))
                   .arg(fitScale, 0, 'f', 6)
                   .arg(p->media()->GetPath()));
    };
    QObject::connect(scene, &MainScene::NewRenderedImageOfSelectedItem, reportRender);
    QObject::connect(scene, &MainScene::currentStateChanged, [&] {
        report(QStringLiteral("state %1").arg(scene->currentState()));
        if (scene->currentState() == MainScene::Grid) {
            // Cells small enough that the whole folder is in view, whatever
            // order the folder lists its files in.
            scene->ThumbSizeChanged(150);
            // Where the thumbnails lie once the grid has settled, for the
            // double click back.
            QTimer::singleShot(500, [&] {
                // Every cell, so a check finds a file's cell by its name.
                for (int k = 0;; ++k) {
                    BrowserImageItem* t = scene->browserItem()->thumbnailAt(k);
                    if (!t)
                        break;
                    const QPoint c = view->mapToGlobal(view->mapFromScene(t->mapToScene(t->boundingRect().center())));
                    report(QStringLiteral("thumb %1 %2 %3 %4").arg(k).arg(c.x()).arg(c.y()).arg(t->media->GetPath()));
                }
            });
        }
        // A render that arrived during the transition is on screen once
        // the scene has laid itself out for the new state.
        QTimer::singleShot(100, [&] {
            PreviewItem* p = scene->previewItem();
            if (scene->currentState() == MainScene::Preview && p && p->isVisible() &&
                p->processedWholePixmap().size() == p->mapRectToScene(p->boundingRect()).size().toSize())
                reportRender();
        });
    });

    // The film strip's cells in view once the preview is at 1:1, for a click
    // on another photograph there.
    QObject::connect(scene, &MainScene::ZoomWasSetToOneToOne, [&] {
        const QRect shown = view->viewport()->rect();
        for (int k = 0;; ++k) {
            BrowserImageItem* t = scene->browserItem()->thumbnailAt(k);
            if (!t)
                break;
            const QPoint v = view->mapFromScene(t->mapToScene(t->boundingRect().center()));
            if (t->isVisible() && shown.contains(v)) {
                const QPoint c = view->mapToGlobal(v);
                report(QStringLiteral("strip %1 %2 %3 %4").arg(k).arg(c.x()).arg(c.y()).arg(t->media->GetPath()));
            }
        }
        report(QStringLiteral("one-to-one scale=%1").arg(scene->previewItem() ? scene->previewItem()->scale() : 0.0));
    });

    // The tooltip on screen, as the user reads it (a line break as \n).
    QTimer tooltips;
    QString shownTip;
    QObject::connect(&tooltips, &QTimer::timeout, [&] {
        const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
        if (tip != shownTip && !tip.isEmpty())
            report(QStringLiteral("tooltip ") + QString(tip).replace('\n', QLatin1String("\\n")));
        shownTip = tip;
    });
    tooltips.start(100);

    window->resize(1400, 950);
    window->move(0, 0);
    window->show();
    RejectedFiles rejected;
    QStringList imported;
    app.importer().ImportPath(QString::fromLocal8Bit(argv[1]), imported, &rejected);
    report(QStringLiteral("imported %1").arg(imported.size()));
    const int code = app.exec();
    app.window.reset();
    destroyGeneralFilter(filter);
    return code;
}
