// MainScene's layout: the preview's room above the strip and tool bar, the
// grid's scroll bar and the strip placed for the current state, and the
// scroll positions passed between the scene and the browser item.

#include "ui/browser/MainScene.h"

#include "ui/browser/BrowserImageItem.h"
#include "ui/browser/BrowserItem.h"
#include "ui/browser/MainView.h"
#include "ui/browser/PreviewItem.h"

#include <QScrollBar>

// The room left for the preview. In a view 800 high with a strip of 120 and a tool bar of 30, the
// Preview state leaves 650. On the way from the grid the strip counts even if it is not visible
// yet. In the other states it is the whole view.
QRect MainScene::PreviewRect()
{
    QRect r(0, 0, theView ? theView->width() : int(sceneRect().width()),
            theView ? theView->height() : int(sceneRect().height()));
    if (state == Preview) {
        if (browser->isVisible() && filmStripShown)
            r.setBottom(r.bottom() - browser->visibleStripHeight());
        r.setBottom(r.bottom() - toolBarHintHeight());
    } else if (state == GridToPreview) {
        if (filmStripShown)
            r.setBottom(r.bottom() - (browser->visibleStripHeight() + toolBarHeight()));
    }
    return r;
}

void MainScene::viewResized()
{
    if (state == Preview && preview) {
        recentrePending = true;
        // Must be read before the scene rectangle changes: it is the image point at the old
        // centre, which layoutScene() brings to the new centre unless the preview is fitted.
        recentrePoint = preview->mapFromScene(sceneRect().center());
    }
    if (theView)
        setSceneRect(0, 0, theView->width(), theView->height());
    browser->loadStripHeight();
    layoutScene();
}

// Lays out only the Grid and Preview states; in a transition just the browser's own layout is
// recalculated. That comes first because the grid's height decides whether the scroll bar shows.
void MainScene::layoutScene()
{
    browser->recalculateLayout(mediaList);
    const QRectF r = sceneRect();
    if (state == Grid) {
        const int tb = toolBarHeight();
        scrollBar->setGeometry(int(r.x() + r.width() - scrollBar->width()), int(r.y()), scrollBar->sizeHint().width(),
                               std::max(0, int(r.height() - tb)));
        const int viewHeight = theView ? theView->height() : int(r.height());
        const bool barWasVisible = scrollBar->isVisible();
        if (browser->boundingRect().height() > r.height() && viewHeight > 0) {
            // The tool bar covers the foot of the view, so the range is longer by its height.
            // Contents of 2000 in a view of 800 with a bar of 30 give 1230, and at the end the
            // last row stops at 770, just above the bar.
            const int maximum = std::max(0, int(browser->boundingRect().height() - viewHeight + tb));
            scrollBar->setRange(0, maximum);
            // Normally one view height. For very long grids the page grows, so that the handle
            // keeps roughly 20 pixels: a maximum of 64000 in a view of 800 gives 1600.
            scrollBar->setPageStep(std::max(viewHeight, int(maximum * 20.0 / viewHeight)));
            scrollBar->show();
        } else {
            // Also a zero-high (minimised) view: no range, no page to step by.
            scrollBar->hide();
        }
        // The columns leave room for the scroll bar once it shows (and take
        // it back when it goes).
        if (scrollBar->isVisible() != barWasVisible)
            browser->recalculateLayout(mediaList);
        if (toolBar) {
            const int t = toolBarHintHeight();
            toolBar->setGeometry(0, int(r.height() - t), int(r.width()), t);
            toolBar->show();
            toolBar->raise();
        }
        if (scrollBar->isVisible())
            scrollBar->raise();
    } else if (state == Preview) {
        scrollBar->hide();
        if (theView) {
            const QPointF top =
                theView->mapToScene(QPoint(0, theView->viewport()->height() - browser->visibleStripHeight()));
            // Only y is set, to put the strip at the foot of the viewport; x holds how far the
            // strip is scrolled sideways. The tool bar's place below depends on this y.
            browser->setPos(browser->x(), top.y());
        }
        if (toolBar) {
            const int t = toolBarHintHeight();
            const int topY = filmStripShown ? int(browser->y() - t) : int(r.height() - t);
            toolBar->setGeometry(0, topY, int(r.width()), t);
            toolBar->show();
            toolBar->raise();
        }
        if (preview) {
            if (fitMode) {
                qreal s;
                QPointF p;
                computeFit(s, p);
                preview->setPosAndScale(p, s);
                // A fit animation still running ends at the new fit, not at
                // the one of the layout it started from.
                zoomToPos = QPointF(qRound(p.x()), qRound(p.y()));
                toScale = s;
            } else {
                if (recentrePending) {
                    const QPointF now = preview->mapFromScene(sceneRect().center());
                    // Moves the old centre point back to the centre. If point 500 was there and
                    // 600 is now, at scale 0.5 the preview moves by 50.
                    preview->setPos(preview->pos() + (now - recentrePoint) * preview->scale());
                    recentrePending = false;
                }
                preview->setPosAndScale(preview->pos(), preview->scale());
            }
        }
    }
}

void MainScene::refreshLayout()
{
    browser->markAllThumbnailsStale();
    layoutScene();
    if (preview)
        preview->updatePreview();
}

void MainScene::ThumbSizeChanged(int size)
{
    browser->setThumbSize(size);
    layoutScene();
}

void MainScene::verticalScrollChanged(int value)
{
    // In the other states the browser's y belongs to the strip's place, which a late scroll value
    // must not overwrite.
    if (state != Grid)
        return;
    browser->setPos(0, -value);
    browser->startThumbUpdateTimer();
}

void MainScene::verticalScrollChangedFromBrowser(int value)
{
    // The browser has already moved, so the bar follows silently; its signal would set the
    // browser's position again. An item position of -300 becomes a scroll value of 300.
    const QSignalBlocker blocker(scrollBar);
    scrollBar->setValue(-value);
}

// Gives the position as a fraction of the image: 1000, 1500 on an image of 4000 by 3000 is 0.25,
// 0.5. In the preview, points beside the image fall outside 0 to 1. In the grid only selected
// thumbnails count, and where nothing matches the answer is the centre.
QPointF MainScene::globalToImagePosition(QPointF globalPos)
{
    if (!theView)
        return QPointF(0.5, 0.5);
    const QPointF p = theView->mapToScene(theView->mapFromGlobal(globalPos.toPoint()));
    if (state == Preview && preview) {
        const QPointF local = preview->mapFromScene(p);
        const QSize s = preview->imageSize();
        if (s.width() > 0 && s.height() > 0)
            return QPointF(local.x() / s.width(), local.y() / s.height());
    } else if (state == Grid) {
        for (QGraphicsItem* it : items(p, Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform())) {
            auto* t = dynamic_cast<BrowserImageItem*>(it);
            if (t && browser->selectedThumbnails().contains(t))
                return t->positionOnImage(p);
        }
    }
    return QPointF(0.5, 0.5);
}

void MainScene::filmStripScrollChanged(int val)
{
    if (!theView)
        return;
    // Scrolls the strip sideways and keeps its y, the counterpart of verticalScrollChanged() for
    // the grid.
    browser->setPos(theView->mapToScene(QPoint(-val, 0)).x(), browser->y());
    browser->startThumbUpdateTimer();
}
