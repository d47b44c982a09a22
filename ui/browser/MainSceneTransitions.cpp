// MainScene's transitions between the grid and the preview: the preview
// grown out of its thumbnail and shrunk back into it, the strip and tool
// bar moving with it, step by step along the time line.

#include "ui/browser/MainScene.h"
#include "ui/browser/MainScene_p.h"

#include "ui/browser/BrowserHost.h"
#include "ui/browser/BrowserImageItem.h"
#include "ui/browser/BrowserItem.h"
#include "ui/browser/MainView.h"
#include "ui/browser/PreviewItem.h"

#include "app/shell/UsageCounters.h"

#include <QGuiApplication>

// The overlay items become children of the new preview as soon as it is built; adding it to the
// scene and placing it is left to the caller.
PreviewItem* MainScene::makePreview(MediaItemPtr media, QPixmap placeholder)
{
    return new PreviewItem(media, splitMode, overlayItems, placeholder, server);
}

void MainScene::startTransition()
{
    // A time line needs a duration above zero, so a setting of 0 becomes 1 ms and the steps still
    // run through to 1.0.
    timeLine.setDuration(std::max(1, transitionDuration));
    // Step 0.0 sets a transition up, so it has to run each time. The time line reports a value
    // only when it changes; if it already stands at 0.0 the step is called by hand.
    if (timeLine.currentValue() == 0.0)
        animationStep(0.0);
    else
        timeLine.setCurrentTime(0);
    timeLine.start();
}

// From the grid an item is needed to open. From the preview a null item, or one other than the
// image shown, leads back to the grid, while the item already shown changes nothing.
void MainScene::openPreview(BrowserImageItem* item)
{
    if (pluginMode())
        return;
    if (state == GridToPreview || state == PreviewToGrid)
        return;
    if (state == Grid) {
        if (!item)
            return;
        state = GridToPreview;
    } else if (state == Preview) {
        if (item && item == previewSource)
            return;
        state = PreviewToGrid;
    }
    if (!item) {
        state = PreviewToGrid;
        previewSource = browser->currentImage();
    }
    if (state == PreviewToGrid) {
        startTransition();
        return;
    }
    // A one-to-one request made before the call is left standing, since the first step of the
    // transition picks its target scale by it.
    if (!oneToOneRequested)
        fitMode = true;
    BrowserImageItem* current = browser->currentImage();
    preview = makePreview(item->media, current ? current->thumbnailPixmap() : QPixmap());
    // Set before the transition starts, as is the item's place in the scene: startTransition may
    // run step 0.0 at once, and that step reads both.
    previewSource = item;
    addItem(preview);
    startTransition();
}

void MainScene::zoomGrid()
{
    if (state != Preview || pluginMode() || !previewSource)
        return;
    state = PreviewToGrid;
    previewSource = browser->currentImage();
    startTransition();
}

void MainScene::animationStep(qreal value)
{
    if (state == GridToPreview)
        stepGridToPreview(value);
    else if (state == PreviewToGrid)
        stepPreviewToGrid(value);
}

// Step 0.0 records both ends, the steps between interpolate, and 1.0 commits the new state. Until
// that last step openPreview turns every call away.
void MainScene::stepGridToPreview(qreal t)
{
    if (!preview)
        return;
    const double dpr = BrowserHost::devicePixelRatio();
    if (t == 0.0) {
        // The growing preview lies above the thumbnails; the last step swaps the order so that the
        // strip lies above the image.
        preview->setZValue(1);
        browser->setZValue(0);
        if (!oneToOneRequested) {
            computeFit(toScale, transitionToPos);
        } else {
            // Centres the image at one-to-one. With a view 1001 wide, an image of 400 pixels and a
            // device ratio of 2, x is 500 - 100 = 400 and the image covers 400 to 600.
            toScale = oneToOneScale();
            const int W = theView ? theView->width() : int(sceneRect().width());
            const int H = PreviewRect().height();
            const QRectF b = preview->boundingRect();
            transitionToPos =
                QPointF(qRound((W - 1) / 2 - b.width() / (2 * dpr)), qRound((H - 1) / 2 - b.height() / (2 * dpr)));
        }
        const QRectF thumb = previewSource
                                 ? previewSource->pixmapItem->mapRectToScene(previewSource->pixmapItem->boundingRect())
                                 : QRectF();
        // Starts at the thumbnail's width: 150 on the scene for an image 3000 wide gives 0.05.
        // Without a usable width on either side the scale stays at its target, which also avoids
        // dividing by zero.
        fromScale = preview->boundingRect().width() > 0 && thumb.width() > 0
                        ? qRound(thumb.width()) / preview->boundingRect().width()
                        : toScale;
        // While the geometry is held, the sizes passed through on the way ask for no renders.
        preview->holdGeometry();
        transitionFromPos = previewSource ? thumb.topLeft() : transitionToPos;
        preview->setPosAndScale(transitionFromPos, fromScale);
        // The render for the end geometry is asked for now, so that it can be under way while the
        // preview grows.
        preview->requestForGeometry(transitionToPos, toScale);
        if (toolBar) {
            toolBarFromPos = toolBar->pos();
            const int s = filmStripShown ? browser->visibleStripHeight() : 0;
            toolBarToPos = QPoint(0, int(sceneRect().height() - s - toolBar->height()));
        }
    } else if (t < 1.0) {
        preview->setPosAndScale(transitionFromPos + (transitionToPos - transitionFromPos) * t,
                                fromScale + (toScale - fromScale) * t);
        browser->setOpacity(1.01 - t);
        if (toolBar) {
            const QPoint d = toolBarToPos - toolBarFromPos;
            toolBar->move(toolBarFromPos + QPoint(qRound(d.x() * t), qRound(d.y() * t)));
        }
    } else {
        // Released before the final placement, so that this placement counts as a geometry change
        // again.
        preview->releaseGeometry();
        preview->setPosAndScale(transitionToPos, toScale);
        browser->setStripMode(true);
        if (filmStripShown)
            browser->setOpacity(1);
        else
            browser->hide();
        state = Preview;
        emit currentStateChanged();
        layoutScene();
        preview->setZValue(0);
        browser->setZValue(1);
        browser->scrollToItem(previewSource, false, true);
        if (oneToOneRequested)
            emit ZoomWasSetToOneToOne();
        else
            emit ZoomWasFit(toScale);
        oneToOneRequested = false;
        zoomAnimating = false;
        update();
        countUiUsage(QStringLiteral("GridPreviewToggled"));
    }
}

void MainScene::stepPreviewToGrid(qreal t)
{
    if (!preview)
        return;
    if (t == 0.0) {
        // The grid is laid out and scrolled first, at opacity 0, because the thumbnail's place in
        // it is where the preview shrinks to; read earlier, it would be the place in the strip.
        browser->setStripMode(false);
        browser->setPos(0, 0);
        browser->recalculateLayout(mediaList);
        browser->scrollToItem(previewSource, false, true);
        browser->setOpacity(0);
        browser->show();
        transitionFromPos = preview->pos();
        fromScale = preview->scale();
        if (previewSource && preview->boundingRect().width() > 0) {
            transitionToPos = browser->mapToScene(previewSource->pos() + previewSource->pixmapItem->pos());
            toScale = previewSource->pixmapItem->mapRectToScene(previewSource->pixmapItem->boundingRect()).width() /
                      preview->boundingRect().width();
        } else {
            // With no thumbnail to shrink into, the preview fades out where it stands.
            transitionToPos = preview->pos();
            toScale = preview->scale();
        }
        if (toolBar) {
            toolBarFromPos = toolBar->pos();
            toolBarToPos = QPoint(0, int(sceneRect().height() - toolBar->sizeHint().height()));
        }
        preview->holdGeometry();
    } else if (t < 1.0) {
        preview->setOpacity(1 - t);
        preview->setPosAndScale(transitionFromPos + (transitionToPos - transitionFromPos) * t,
                                fromScale + (toScale - fromScale) * t);
        browser->setOpacity(t);
        if (toolBar) {
            const QPoint d = toolBarToPos - toolBarFromPos;
            toolBar->move(toolBarFromPos + QPoint(qRound(d.x() * t), qRound(d.y() * t)));
        }
    } else {
        emit CurrentRectangleChanged(preview->boundingRect());
        removeItem(preview);
        // The destructor lets go of the overlay items, so they outlive the preview. The pointer is
        // cleared before the state signal, and slots that test it find none.
        delete preview;
        preview = nullptr;
        browser->setOpacity(1);
        state = Grid;
        emit currentStateChanged();
        layoutScene();
        if (toolBar)
            toolBar->setWindowOpacity(1);
        zoomAnimating = false;
        // Override cursors stack, so the flag keeps a second one from being pushed before the
        // first is taken back.
        if (!restoreCursorOnMove) {
            QGuiApplication::setOverrideCursor(browser->cursor());
            restoreCursorOnMove = true;
        }
        oneToOneRequested = false;
        countUiUsage(QStringLiteral("GridPreviewToggled"));
    }
}
