// MainScene's mouse, wheel and keys: arrow keys, the wheel that scrolls the
// grid or zooms the preview, the single click that toggles fit and one to
// one, and the context menu of background greys and Show In Explorer.

#include "ui/browser/MainScene.h"

#include "ui/browser/BrowserHost.h"
#include "ui/browser/BrowserImageItem.h"
#include "ui/browser/BrowserItem.h"
#include "ui/browser/FolderItem.h"
#include "ui/browser/IBrowserWindow.h"
#include "ui/browser/MainView.h"
#include "ui/browser/PreviewItem.h"

#include "app/shell/Preferences.h"
#include "app/shell/UsageCounters.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QStyleHints>
#include <QUrl>

#include <cmath>

namespace {

// Close to 1 / 0.9, so a step in followed by a step out returns practically to the same scale.
constexpr qreal kWheelIn = 1.1111111;
constexpr qreal kWheelOut = 0.9;

} // namespace

// Stores the brush under the key the constructor reads, so the next run opens with it. The base
// setter is not virtual: a call through a QGraphicsScene pointer changes the background without
// storing it.
void MainScene::setBackgroundBrush(QBrush b)
{
    QGraphicsScene::setBackgroundBrush(b);
    QSettings settings;
    settings.beginGroup(QLatin1String(Preferences::kGroupFilterDialog));
    settings.setValue(backgroundKey, b);
}

void MainScene::showInExplorer(QWidget*, QString path)
{
    // Linux file managers select nothing when given a file; open its folder.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

// Builds the menu anew for each request and maps its actions to greys and media, so the action
// that exec() returns tells what to do. While a known window reports the application as inactive,
// no menu opens.
void MainScene::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    IBrowserWindow* window = BrowserHost::window();
    if (window && window->applicationState() != Qt::ApplicationActive)
        return;
    struct Entry
    {
        const char* text;
        int grey;
    };
    // QT_TR_NOOP only marks the texts for translation; tr() looks them up when the menu is built.
    static const Entry backgrounds[] = {
        {QT_TR_NOOP("White Background"), 255},       {QT_TR_NOOP("Light Gray Background"), 180},
        {QT_TR_NOOP("Medium Gray Background"), 140}, {QT_TR_NOOP("Dark Gray Background"), 100},
        {QT_TR_NOOP("Almost Black Background"), 34}, {QT_TR_NOOP("Black Background"), 0},
    };
    auto* menu = new QMenu(theView);
    QMap<QAction*, int> greys;
    for (const Entry& e : backgrounds) {
        QAction* action = menu->addAction(tr(e.text));
        action->setCheckable(true);
        // The constructor's default of 34 ticks the almost black entry; a stored colour that
        // equals none of the greys leaves all of them unticked.
        action->setChecked(QColor(e.grey, e.grey, e.grey, 255) == backgroundBrush().color());
        greys.insert(action, e.grey);
    }
    QMap<QAction*, MediaItemPtr> reveal;
    // Goes from the topmost item down, and each image, folder or preview under the pointer gets
    // its own entry, so overlapping items give several.
    for (QGraphicsItem* it : items(event->scenePos(), Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform())) {
        MediaItemPtr media;
        QString group;
        if (auto* t = dynamic_cast<BrowserImageItem*>(it)) {
            media = t->media;
            group = QStringLiteral("image");
        } else if (auto* f = dynamic_cast<FolderItem*>(it)) {
            media = f->folder;
            group = QStringLiteral("folder");
        } else if (auto* p = dynamic_cast<PreviewItem*>(it)) {
            media = p->media();
            group = QStringLiteral("image");
        } else {
            continue;
        }
        menu->addSeparator()->setText(group);
        reveal.insert(menu->addAction(tr("Show In Explorer")), media);
    }
    // Scene coordinates serve as view coordinates here, because viewResized() makes the scene
    // rectangle start at 0, 0 with the view's size. A dismissed menu returns null.
    QAction* chosen =
        menu->exec(theView ? theView->mapToGlobal(event->scenePos().toPoint()) + QPoint(1, 1) : event->screenPos());
    if (chosen && greys.contains(chosen)) {
        const int v = greys.value(chosen);
        setBackgroundBrush(QBrush(QColor(v, v, v, 255), Qt::SolidPattern));
    } else if (chosen && reveal.contains(chosen)) {
        const QString path = reveal.value(chosen)->GetPath();
        if (!path.isEmpty())
            showInExplorer(theView, path);
    }
    // The menu is a child of the view and would otherwise stay until the view goes, one more for
    // each request.
    menu->deleteLater();
}

// Other keys end here without reaching the base class, so no item of the scene receives them.
// Arrow keys are accepted even during a transition, when they move nothing.
void MainScene::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key != Qt::Key_Right && key != Qt::Key_Left && key != Qt::Key_Up && key != Qt::Key_Down)
        return;
    event->accept();
    if (state != Grid && state != Preview)
        return;
    switch (key) {
    case Qt::Key_Right: browser->nextImage(); break;
    case Qt::Key_Left: browser->previousImage(); break;
    // The strip is a single row, so outside the grid up and down step to the previous and next
    // image.
    case Qt::Key_Up: state == Grid ? browser->upImage() : browser->previousImage(); break;
    case Qt::Key_Down: state == Grid ? browser->downImage() : browser->nextImage(); break;
    default: break;
    }
}

void MainScene::wheelEvent(QGraphicsSceneWheelEvent* event)
{
    // Small deltas add up until they reach 60: four events of 15 make one step. The sum then
    // restarts at 0, so a single delta of 120 is also one step.
    wheelDelta += event->delta();
    if (state == Grid) {
        if (scrollBar->isVisible()) {
            if (std::abs(wheelDelta) >= 60) {
                const int c = browser->gridCellSize();
                scrollBar->setValue(wheelDelta > 0 ? scrollBar->value() - c : scrollBar->value() + c);
                wheelDelta = 0;
            }
            event->accept();
        }
        QGraphicsScene::wheelEvent(event);
        return;
    }
    if (state == Preview && preview && theView) {
        QRect R(0, 0, theView->width() - 1, theView->height() - 1);
        if (browser->isVisible() && filmStripShown)
            R.setBottom(R.bottom() - browser->visibleStripHeight());
        R.setBottom(R.bottom() - toolBarHintHeight());
        const QPoint at(qRound(event->scenePos().x()), qRound(event->scenePos().y()));
        // Over the strip or the tool bar's room the wheel does not zoom; the event goes to the
        // items there.
        if (!R.contains(at)) {
            QGraphicsScene::wheelEvent(event);
            return;
        }
        // Keeps the image point under the pointer in place. With the preview at 0 and scale 1, a
        // pointer at 100 gives a = 100. After a step to 0.9 that leaves the position alone, b is
        // 111.1, and the shift of 11.1 * 0.9 = 10 puts point 100 back under the pointer.
        const QPointF a = preview->mapFromScene(event->scenePos());
        if (std::abs(wheelDelta) >= 60) {
            // Not animated, because b must be measured at the new scale.
            stepZoom(wheelDelta < 0 ? kWheelOut : kWheelIn, false);
            wheelDelta = 0;
        }
        const QPointF b = preview->mapFromScene(event->scenePos());
        preview->setPosAndScale(preview->pos() + (b - a) * preview->scale(), preview->scale());
        BoundPreviewToView();
        event->accept();
        countUiUsage(QStringLiteral("PreviewWheel"));
        QGraphicsScene::wheelEvent(event);
        return;
    }
    QGraphicsScene::wheelEvent(event);
}

void MainScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    pressCount += 1;
    // The items get the press first and may close the preview, so the test below sees the state
    // they leave. A pressCount of 0 then means that the latest press hit the preview; a press
    // elsewhere raises it and cancels a waiting single click.
    QGraphicsScene::mousePressEvent(event);
    if (preview && state == Preview && itemAt(event->scenePos(), QTransform()) == preview) {
        pressCount = 0;
        pressPos = event->scenePos();
        pressClock.start();
    }
}

void MainScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    // While a click waits for its timer, further releases are ignored, so only one timer runs at a
    // time.
    if (singleClickPending || !preview)
        return;
    const QPointF r = event->scenePos();
    const int half = QGuiApplication::styleHints()->mouseDoubleClickInterval() / 2;
    // A click must be short and nearly still. With a double click interval of 400 ms the button
    // may be down for less than 200 ms; with a drag distance of 10, a move of 4 across and 5 down
    // still counts, 5 and 5 does not.
    if (itemAt(r, QTransform()) == preview && pressCount == 0 &&
        QApplication::startDragDistance() > std::abs(pressPos.x() - r.x()) + std::abs(pressPos.y() - r.y()) &&
        pressClock.isValid() && pressClock.elapsed() < half) {
        singleClickPending = true;
        QTimer::singleShot(half, this, &MainScene::singleClickDetector);
        clickPos = r;
    }
}

void MainScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // Override cursors form a stack, so the flag makes sure this takes off one entry only once.
    if (restoreCursorOnMove) {
        QGuiApplication::restoreOverrideCursor();
        restoreCursorOnMove = false;
    }
    QGraphicsScene::mouseMoveEvent(event);
}

void MainScene::singleClickDetector()
{
    // A double click that closed the preview in the meantime leaves no zoom behind.
    if (preview && singleClickPending && pressCount == 0 && state == Preview) {
        countUiUsage(QStringLiteral("PreviewSingleClick"));
        const qreal one = oneToOneScale();
        // At one to one the click returns to the fit; from any other scale it goes to one to one
        // around the clicked point.
        if (qFuzzyCompare(preview->scale(), one)) {
            zoomAnimating = true;
            zoomToFit();
        } else {
            // Chooses the position that keeps the clicked point under the pointer. Image point 800
            // clicked at 300 with a pixel ratio of 2 gives 300 - 400 = -100; drawn at scale 0.5,
            // the point lands at 300 again.
            zoomToPos = clickPos - preview->mapFromScene(clickPos) / BrowserHost::devicePixelRatio();
            const QPointF savedPos = preview->pos();
            const qreal savedScale = preview->scale();
            // The preview is moved to its target for a moment so that BoundPreviewToView() can
            // correct the position. The result becomes the end of the zoom, and the old position
            // and scale are put back as its start.
            preview->setPosAndScale(zoomToPos, one);
            BoundPreviewToView();
            zoomToPos = preview->pos();
            preview->setPosAndScale(savedPos, savedScale);
            endPosPreset = true;
            zoomAnimating = true;
            if (state == Preview) {
                fitMode = false;
                zoomToLevel(one, true);
            } else if (browser->currentImage()) {
                fitMode = false;
                oneToOneRequested = true;
                openPreview(browser->currentImage());
            }
            if (preview)
                preview->setCursor(Qt::ArrowCursor);
        }
    }
    // Cleared even when no zoom followed, or mouseReleaseEvent() would ignore the clicks to come.
    singleClickPending = false;
    pressCount = 0;
}
